#include "controllers/otp_controller.h"

#include "config/app_settings.h"
#include "models/user_model.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/client_context_service.h"
#include "services/current_user_profile.h"
#include "services/storage_service.h"
#include "services/supabase_auth_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"
#include "utils/error_mapper.h"
#include "utils/json_object.h"
#include "utils/redact.h"

#include <supabase/client.h>
#include <supabase/exceptions.h>

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcOtp, "lumivast.otp")

using namespace Qt::Literals::StringLiterals;

namespace {

void log(const QString &message)
{
    qCDebug(lcOtp).noquote() << u"[OTP] "_s + message;
}

QString textOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString supportMessage(const QString &lead)
{
    return lead + AppSettings::instance().supportEmail();
}

const QString kDisabledLead = u"Your account has been disabled. Please contact support at "_s;

/// "user-init-currency" runs beside the flow; its answer and failures do not matter here.
QCoro::Task<> initCurrency()
{
    try {
        co_await SupabaseService::instance().invokeFunction(u"user-init-currency"_s,
                                                            OrderedParams{});
    } catch (const std::exception &) {
    }
}

/// Makes sure the user's row exists, records the phone on it, and caches the row. Every failure
/// is logged and swallowed: the account checks then work on what is cached.
QCoro::Task<> fetchAndCacheProfile(QString phone)
{
    try {
        SupabaseService &backend = SupabaseService::instance();
        const std::optional<QString> userId = backend.userId();
        if (!userId)
            co_return;
        try {
            co_await backend.client().rpc(u"ensure_self_user"_s).execute();
        } catch (const std::exception &error) {
            log(u"ensure_self_user failed (continuing): "_s + textOf(error));
        }
        if (!phone.isEmpty()) {
            co_await backend.client()
                .from(u"users"_s)
                .update(jsonObjectWith(u"phone"_s, phone))
                .eq(u"user_id"_s, *userId)
                .execute();
        }
        co_await CurrentUserProfile::fetch(u"OTP_USER_PROFILE"_s);
    } catch (const std::exception &error) {
        log(u"Profile fetch failed (new user?): "_s + textOf(error));
    }
}

/// How a verified code ended.
struct VerifyOutcome
{
    enum class Kind
    {
        NoUser,
        AccountDisabled,
        SignedIn,
    };
    Kind kind = Kind::NoUser;
    /// The cached row the route after sign-in is chosen by (SignedIn only).
    QJsonObject cachedRow;
};

/// From the code to a checked account. Not tied to the code step: once the service has granted
/// a session, the account checks finish even when the step goes, so a disabled account never
/// keeps a session that the next start would take into the app.
QCoro::Task<VerifyOutcome> verifyAndCheckAccount(QString phone, QString code)
{
    log(u"Verifying OTP for "_s + Redact::phone(phone) + u"..."_s);
    const supabase::Session session =
        co_await SupabaseAuthService::instance().verifyPhoneOtp(phone, code);
    const QString userId = session.userId();
    if (session.user().isEmpty() || userId.isEmpty())
        co_return VerifyOutcome{};
    log(u"OTP verified, user: "_s + Redact::id(userId));
    [[maybe_unused]] auto report =
        ClientContextService::instance().push(u"otp_verified"_s, phone, userId);

    co_await fetchAndCacheProfile(phone);

    const std::optional<QJsonObject> cached = StorageService::getUserData();
    if (cached) {
        const UserModel user = UserModel::fromJson(*cached);
        if (user.isDeleted() || user.isDisabled()) {
            const QString state = user.isDisabled() ? u"disabled"_s : u"deactivated"_s;
            log(u"Account "_s + state + u", signing out"_s);
            co_await SupabaseAuthService::instance().signOut();
            co_await StorageService::clearAll();
            co_return VerifyOutcome{VerifyOutcome::Kind::AccountDisabled, {}};
        }
    }
    co_return VerifyOutcome{VerifyOutcome::Kind::SignedIn, cached.value_or(QJsonObject{})};
}

} // namespace

PendingOtpPhone &PendingOtpPhone::instance()
{
    static PendingOtpPhone slot;
    return slot;
}

PendingOtpPhone *PendingOtpPhone::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

OtpController::OtpController(QObject *parent)
    : QObject(parent)
{
    // A child, so tests can find it and drive the countdown without waiting.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("countdownTimer"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &OtpController::tick);
}

OtpController::~OtpController()
{
    m_timer.stop();
}

void OtpController::onInit(const QVariantMap &routeArguments)
{
    const QString pending = PendingOtpPhone::instance().take();
    m_phone = !pending.isEmpty() ? pending : routeArguments.value(u"phone"_s).toString();
    Q_EMIT changed();
    if (!m_phone.isEmpty()) {
        log(u"OTP screen for: "_s + Redact::phone(m_phone));
        startCountdown();
        return;
    }
    log(u"No phone provided, going back"_s);
    QTimer::singleShot(0, this, [] { Navigator::instance().pop(); });
}

void OtpController::onClose()
{
    m_closed = true;
    m_timer.stop();
}

void OtpController::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT changed();
}

void OtpController::startCountdown()
{
    m_countdown = kCountdownSeconds;
    m_timer.stop();
    m_timer.start();
    Q_EMIT changed();
}

void OtpController::tick()
{
    if (m_closed)
        m_timer.stop();
    else if (m_countdown > 0)
        --m_countdown;
    else
        m_timer.stop();
    Q_EMIT changed();
}

QString OtpController::formatCountdown(int seconds)
{
    const int clamped = std::max(0, seconds);
    return QString::number(clamped / 60).rightJustified(2, u'0') + u':' +
           QString::number(clamped % 60).rightJustified(2, u'0');
}

void OtpController::resendOtp()
{
    resend().detach();
}

OwnedTask<> OtpController::resend()
{
    if (m_countdown >= 1 || m_isResending)
        co_return;
    m_isResending = true;
    m_error.clear();
    Q_EMIT changed();
    log(u"Resending OTP to "_s + Redact::phone(m_phone));

    std::optional<QString> failure;
    try {
        co_await SupabaseAuthService::instance().signInWithPhone(m_phone);
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    if (!failure) {
        log(u"OTP resent"_s);
        AppToast::info(u"A new verification code has been sent to your WhatsApp"_s, u"Code Sent"_s);
        startCountdown();
    } else {
        log(u"Resend error: "_s + *failure);
        m_error = failure->contains(u"rate limit"_s) || failure->contains(u"Rate limit"_s)
                      ? u"Too many attempts. Please wait a moment."_s
                      : u"Failed to resend code. Please try again."_s;
    }
    m_isResending = false;
    Q_EMIT changed();
}

void OtpController::verifyOtp(const QString &code)
{
    verify(code).detach();
}

int OtpController::parseFunctionExceptionStatus(const std::exception &error)
{
    if (const auto *function = dynamic_cast<const supabase::FunctionException *>(&error))
        return function->status();
    static const QRegularExpression statusPattern(u"status:\\s*(\\d+)"_s);
    const auto match = statusPattern.match(textOf(error));
    if (match.hasMatch()) {
        bool ok = false;
        const int status = match.captured(1).toInt(&ok);
        if (ok)
            return status;
    }
    return -1;
}

OwnedTask<std::optional<QString>> OtpController::resolveTestCode(QString typed)
{
    const QString reviewCode = AppSettings::instance().value(u"review_test_code"_s);
    if (reviewCode.isEmpty() || typed != reviewCode)
        co_return typed;
    int status = 0;
    QString otp;
    std::optional<QString> thrown;
    try {
        // Straight through the client: the gateway's log lines would carry the code's call.
        supabase::FunctionOptions options;
        options.body = jsonObjectWith(u"phone"_s, m_phone);
        options.cancel = Lifetime::cancelToken(this);
        const supabase::FunctionResponse response =
            co_await SupabaseService::instance().client().invoke(u"get-test-otp"_s, options);
        status = response.status;
        otp = response.data.toObject().value(u"otp"_s).toString();
    } catch (const std::exception &error) {
        status = parseFunctionExceptionStatus(error);
        thrown = textOf(error);
    }
    if (status == 410)
        co_return std::nullopt;
    if (thrown) {
        log(u"get-test-otp failed (status="_s + QString::number(status) + u"): "_s + *thrown);
        co_return typed;
    }
    if (status == 200 && !otp.isEmpty()) {
        log(u"Test number: using cached OTP"_s);
        co_return otp;
    }
    if (status == 404)
        log(u"Not a test number, using entered OTP"_s);
    else
        log(u"get-test-otp error "_s + QString::number(status) + u", using entered OTP"_s);
    co_return typed;
}

OwnedTask<> OtpController::verify(QString code)
{
    if (m_isVerifying) {
        log(u"Verify already in progress, ignoring"_s);
        co_return;
    }
    if (code.size() != kCodeLength) {
        m_error = u"Please enter the 6-digit code"_s;
        Q_EMIT changed();
        co_return;
    }
    m_isVerifying = true;
    m_error.clear();
    Q_EMIT changed();

    try {
        const std::optional<QString> effective = co_await resolveTestCode(code);
        if (!effective) {
            m_error = u"Code expired. Please request a new one."_s;
        } else {
            const VerifyOutcome outcome = co_await verifyAndCheckAccount(m_phone, *effective);
            switch (outcome.kind) {
            case VerifyOutcome::Kind::NoUser:
                m_error = u"Verification failed. Please try again."_s;
                break;
            case VerifyOutcome::Kind::AccountDisabled:
                m_error = supportMessage(kDisabledLead);
                break;
            case VerifyOutcome::Kind::SignedIn:
                navigateAfterAuth(outcome.cachedRow);
                break;
            }
        }
    } catch (const std::exception &error) {
        const QString text = textOf(error);
        log(u"OTP verify error: "_s + text);
        m_error = messageForVerifyError(text);
    }
    m_isVerifying = false;
    Q_EMIT changed();
}

QString OtpController::messageForVerifyError(const QString &errorText)
{
    if (errorText.contains(u"ACCOUNT_DISABLED"_s))
        return supportMessage(kDisabledLead);
    if (errorText.contains(u"Token has expired"_s) || errorText.contains(u"otp_expired"_s))
        return u"Code has expired. Please request a new one."_s;
    if (errorText.contains(u"Invalid"_s) || errorText.contains(u"invalid"_s))
        return u"Invalid code. Please check and try again."_s;
    if (errorText.contains(u"banned"_s))
        return supportMessage(u"Your account has been suspended. Please contact support at "_s);
    return u"Verification failed. Please try again."_s;
}

void OtpController::navigateAfterAuth(const QJsonObject &cachedRow)
{
    [[maybe_unused]] auto currency = initCurrency();
    const UserModel user = UserModel::fromJson(cachedRow);
    if (user.hasName()) {
        log(u"User \""_s + Redact::name(user.name()) + u"\" ready, home"_s);
        Navigator::instance().replaceAll(AppPages::kHome);
    } else {
        log(u"Profile incomplete (name missing), profile setup"_s);
        Navigator::instance().replaceAll(AppPages::kProfile,
                                         {{AppPages::kIsFirstTimeArgument, true}});
    }
}
