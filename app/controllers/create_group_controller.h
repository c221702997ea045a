#pragma once

#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

/// The create-group dialog: name, optional description and picture. Creating runs the name
/// check, refuses an unusable picture before anything is sent, creates the group, uploads the
/// picture, then asks the dialog to close and the dashboard to reload. One per open dialog.
class CreateGroupController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString avatarPath READ avatarPath NOTIFY changed)
    Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY changed)
    Q_PROPERTY(bool showAds READ showAds CONSTANT)

public:
    explicit CreateGroupController(QObject *parent = nullptr);

    /// Checks, creates and, with a picture, uploads it; ignored while a create runs.
    Q_INVOKABLE void createGroup();
    /// Opens the picture dialog; a chosen file replaces the current picture once it passes the
    /// checks, otherwise the error text says why.
    Q_INVOKABLE void pickAvatar();
    Q_INVOKABLE void removeAvatar();
    /// Releases both text fields.
    Q_INVOKABLE void onClose();

    OwnedTask<> create();
    /// Takes `path` as the picture when it passes the checks (what a pick does with its answer).
    OwnedTask<> chooseAvatar(QString path);

    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    [[nodiscard]] const QString &nameError() const { return m_nameError; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString &avatarPath() const { return m_avatarPath; }
    [[nodiscard]] QUrl avatarSource() const;
    [[nodiscard]] bool showAds() const { return m_showAds; }

Q_SIGNALS:
    void changed();
    /// The group exists (with or without its picture): the dialog closes.
    void created(const QString &groupId);

private:
    OwnedTask<> pick();

    QString m_name;
    QString m_description;
    QString m_nameError;
    QString m_error;
    bool m_busy = false;
    QString m_avatarPath;
    bool m_showAds = false;
};
