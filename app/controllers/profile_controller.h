#pragma once

#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

/// The settings area's profile: loads the signed-in user's row and saves the name (the first
/// profile setup uses this).
class ProfileController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isFirstTime READ isFirstTime NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString selfieFaceId READ selfieFaceId NOTIFY changed)
    Q_PROPERTY(QString watermarkUrl READ watermarkUrl NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)

public:
    explicit ProfileController(QObject *parent = nullptr);

    /// Reads `isFirstTime` (false when absent) and starts loading the profile.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments = {});
    /// Releases the name field.
    Q_INVOKABLE void onClose();
    /// Checks the name, saves it and, for a first-time user, goes home.
    Q_INVOKABLE void saveProfile();
    /// Runs the name check; true when the name is valid.
    Q_INVOKABLE bool validateName();

    OwnedTask<> loadProfile();
    OwnedTask<> save();

    [[nodiscard]] const QString &nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    [[nodiscard]] const QString &nameError() const { return m_nameError; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] bool isFirstTime() const { return m_isFirstTime; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &email() const { return m_email; }
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] const QString &avatarUrl() const { return m_avatarUrl; }
    [[nodiscard]] const QString &selfieFaceId() const { return m_selfieFaceId; }
    [[nodiscard]] const QString &watermarkUrl() const { return m_watermarkUrl; }
    /// The name's first letter in upper case, "?" without a name.
    [[nodiscard]] QString initial() const;

Q_SIGNALS:
    void changed();

private:
    QString m_nameText;
    QString m_nameError;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_isFirstTime = false;
    QString m_error;
    QString m_name;
    QString m_email;
    QString m_phone;
    QString m_avatarUrl;
    QString m_selfieFaceId;
    QString m_watermarkUrl;
};
