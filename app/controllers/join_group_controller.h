#pragma once

#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The join-group dialog: an eight-digit invite code, typed, scanned or handed over by a failed
/// join from a link. A join opens the group's page and reloads the dashboard. One per open
/// dialog.
class JoinGroupController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit JoinGroupController(QObject *parent = nullptr);

    /// Starts with `code` in the field and `prefilledError` shown (both may be empty).
    Q_INVOKABLE void onInit(const QString &code = {}, const QString &prefilledError = {});
    /// Checks the code and joins; ignored while a join runs.
    Q_INVOKABLE void joinGroup();
    /// A scanned text: the invite code of a link, or the text itself; joins at once.
    Q_INVOKABLE void onQrScanned(const QString &text);
    /// Opens the QR scanner route (on the desktop it only explains that scanning is on mobile).
    Q_INVOKABLE void scanQr();
    /// Releases the text field.
    Q_INVOKABLE void onClose();

    OwnedTask<> join();

    [[nodiscard]] const QString &code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_busy; }

Q_SIGNALS:
    void changed();
    /// Joined: the dialog closes; the group's page is opened.
    void joined(const QString &groupId);

private:
    QString m_code;
    QString m_error;
    bool m_busy = false;
};
