#pragma once

#include "utils/owned_task.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <exception>
#include <optional>
#include <utility>

/// The number the phone step sent a code to, handed once to the code step.
class PendingOtpPhone final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    [[nodiscard]] static PendingOtpPhone &instance();
    static PendingOtpPhone *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void set(const QString &phone) { m_phone = phone; }
    /// The number, once: the slot is empty afterwards.
    QString take() { return std::exchange(m_phone, QString()); }
    [[nodiscard]] const QString &peek() const { return m_phone; }

private:
    // Private, so QML uses `create` and shares this one slot.
    PendingOtpPhone() = default;
    QString m_phone;
};

/// The code step: countdown, resend, verification, the account checks and the route after
/// sign-in.
class OtpController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY changed)
    Q_PROPERTY(bool isResending READ isResending NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)

public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kCodeLength = 6;

    explicit OtpController(QObject *parent = nullptr);
    ~OtpController() override;

    /// Takes the pending number (else the route argument "phone") and starts the countdown; with
    /// no number it goes back one route.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments = {});
    Q_INVOKABLE void onClose();
    Q_INVOKABLE void verifyOtp(const QString &code);
    /// Only when the countdown has run out and no resend is running.
    Q_INVOKABLE void resendOtp();

    OwnedTask<> verify(QString code);
    OwnedTask<> resend();

    /// The HTTP status of a failed call: the function error's own, else the number after
    /// "status:" in the text, else -1.
    [[nodiscard]] static int parseFunctionExceptionStatus(const std::exception &error);
    /// "mm:ss", each part at least two digits.
    [[nodiscard]] static QString formatCountdown(int seconds);

    [[nodiscard]] const QString &code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] bool isVerifying() const { return m_isVerifying; }
    [[nodiscard]] bool isResending() const { return m_isResending; }
    /// Whether "← Back to phone" may close the step: not while a code is being verified, so a
    /// verification always reaches its route or its message.
    [[nodiscard]] bool canGoBack() const { return !m_isVerifying; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] int countdown() const { return m_countdown; }
    [[nodiscard]] QString countdownText() const { return formatCountdown(m_countdown); }
    [[nodiscard]] bool isCountdownRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void changed();

private:
    void startCountdown();
    void tick();
    /// The code to verify: the review number's live code when the typed one is the review code.
    /// None when verification must stop (the review code has expired).
    OwnedTask<std::optional<QString>> resolveTestCode(QString typed);
    void navigateAfterAuth(const QJsonObject &cachedRow);
    [[nodiscard]] static QString messageForVerifyError(const QString &errorText);

    QString m_code;
    bool m_isVerifying = false;
    bool m_isResending = false;
    QString m_error;
    QString m_phone;
    int m_countdown = 0;
    QTimer m_timer;
    bool m_closed = false;
};
