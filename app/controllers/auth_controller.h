#pragma once

#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The phone step: selected country, the full number, consent and sending the code.
class AuthController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
    Q_PROPERTY(QString fullPhone READ fullPhone NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY changed)
    Q_PROPERTY(bool phoneHintRequested READ phoneHintRequested NOTIFY changed)
    Q_PROPERTY(QString termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)

public:
    static inline const QString kTermsMessage =
        QStringLiteral("Please accept the Terms of Service and Privacy Policy to continue.");
    static inline const QString kInvalidPhoneMessage =
        QStringLiteral("Please enter a valid phone number");

    explicit AuthController(QObject *parent = nullptr);

    /// Loads the SIM country, then asks once for the system's phone hint.
    Q_INVOKABLE void onInit();
    /// A null or undefined value counts as false.
    Q_INVOKABLE void toggleTerms(const QVariant &value);
    /// True when accepted; otherwise shows the consent warning toast.
    Q_INVOKABLE bool ensureTermsAccepted();
    /// The phone field changed: `dialCode` carries its "+".
    Q_INVOKABLE void updatePhone(const QString &isoCode, const QString &dialCode,
                                 const QString &nationalNumber);
    Q_INVOKABLE void countryChanged();
    /// The send button: consent, a plausible number, then the code request. `codeSent` follows
    /// a success.
    Q_INVOKABLE void sendOtp();

    /// Opens a legal page in the default browser when the system can; otherwise nothing.
    Q_INVOKABLE void openLegal(const QString &url);

    /// The web domain (a setting; "https://" added when it names no scheme) + `path`.
    [[nodiscard]] static QString legalUrl(const QString &path);
    [[nodiscard]] static QString termsUrl()
    {
        return legalUrl(QStringLiteral("/terms-and-conditions"));
    }
    [[nodiscard]] static QString privacyUrl()
    {
        return legalUrl(QStringLiteral("/privacy-policy"));
    }

    OwnedTask<> initialize();
    OwnedTask<> send();

    [[nodiscard]] const QString &phone() const { return m_phone; }
    void setPhone(const QString &phone);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QString &countryCode() const { return m_countryCode; }
    [[nodiscard]] const QString &fullPhone() const { return m_fullPhone; }
    [[nodiscard]] bool termsAccepted() const { return m_termsAccepted; }
    [[nodiscard]] bool phoneHintRequested() const { return m_phoneHintRequested; }

Q_SIGNALS:
    void changed();
    /// A code went out to `phone` (E.164): the code step takes over.
    void codeSent(const QString &phone);

private:
    OwnedTask<> requestPhoneHint();

    QString m_phone;
    bool m_isLoading = false;
    QString m_error;
    QString m_countryCode = QStringLiteral("IN");
    QString m_fullPhone;
    bool m_termsAccepted = false;
    bool m_phoneHintRequested = false;
};
