#include "controllers/auth_controller.h"

#include "config/app_settings.h"
#include "services/phone_hint_service.h"
#include "services/sim_country_service.h"
#include "services/supabase_auth_service.h"
#include "utils/app_toast.h"
#include "utils/error_mapper.h"
#include "utils/phone_number.h"
#include "utils/redact.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "lumivast.auth")

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qsizetype kMinFullPhoneLength = 10;
}

AuthController::AuthController(QObject *parent)
    : QObject(parent)
{}

void AuthController::onInit()
{
    initialize().detach();
}

OwnedTask<> AuthController::initialize()
{
    const QString country = co_await SimCountryService::getCountryCode();
    m_countryCode = country;
    Q_EMIT changed();
    co_await requestPhoneHint();
}

OwnedTask<> AuthController::requestPhoneHint()
{
    if (m_phoneHintRequested)
        co_return;
    m_phoneHintRequested = true;
    Q_EMIT changed();
    if (!m_phone.isEmpty())
        co_return;
    const std::optional<QString> hint = co_await PhoneHintService::requestPhoneHint();
    if (!hint || hint->isEmpty() || !m_phone.isEmpty())
        co_return;
    if (const auto parsed = parseE164Number(*hint, m_countryCode)) {
        m_countryCode = parsed->country.isoCode;
        m_phone = parsed->nationalNumber;
        m_fullPhone = parsed->e164();
        m_error.clear();
    } else {
        m_fullPhone = *hint;
        m_phone = hint->startsWith(u'+') ? hint->mid(1) : *hint;
    }
    Q_EMIT changed();
}

void AuthController::toggleTerms(const QVariant &value)
{
    m_termsAccepted = value.isValid() && !value.isNull() && value.toBool();
    if (m_termsAccepted)
        m_error.clear();
    Q_EMIT changed();
}

bool AuthController::ensureTermsAccepted()
{
    if (m_termsAccepted)
        return true;
    AppToast::warning(kTermsMessage);
    return false;
}

void AuthController::setPhone(const QString &phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    Q_EMIT changed();
}

void AuthController::updatePhone(const QString &isoCode, const QString &dialCode,
                                 const QString &nationalNumber)
{
    Q_UNUSED(isoCode)
    m_phone = nationalNumber;
    const QString dial = dialCode.startsWith(u'+') ? dialCode : u'+' + dialCode;
    m_fullPhone = dial + nationalNumber;
    Q_EMIT changed();
}

void AuthController::countryChanged()
{
    m_error.clear();
    Q_EMIT changed();
}

QString AuthController::legalUrl(const QString &path)
{
    const QString domain = AppSettings::instance().webDomain();
    const QString base = domain.contains(u"://"_s) ? domain : u"https://"_s + domain;
    return base + path;
}

void AuthController::openLegal(const QString &url)
{
    const QUrl address(url);
    if (address.isValid() && !address.host().isEmpty())
        QDesktopServices::openUrl(address);
}

void AuthController::sendOtp()
{
    send().detach();
}

OwnedTask<> AuthController::send()
{
    if (m_isLoading)
        co_return;
    if (!ensureTermsAccepted())
        co_return;
    if (m_fullPhone.isEmpty() || m_fullPhone.size() < kMinFullPhoneLength) {
        m_error = kInvalidPhoneMessage;
        Q_EMIT changed();
        co_return;
    }
    const QString number = m_fullPhone.startsWith(u'+') ? m_fullPhone : u'+' + m_fullPhone;
    m_isLoading = true;
    m_error.clear();
    Q_EMIT changed();

    bool sent = false;
    QString failure;
    try {
        co_await SupabaseAuthService::instance().signInWithPhone(number);
        sent = true;
    } catch (const std::exception &error) {
        // Refusals (rate limits, bad numbers) are answers, not faults of this program.
        qCDebug(lcAuth).noquote() << u"[Auth] Send OTP to "_s + Redact::phone(number) +
                                         u" failed: "_s + QString::fromUtf8(error.what());
        failure = ErrorMapper::friendly(error);
    }
    if (!sent)
        m_error = failure;
    m_isLoading = false;
    Q_EMIT changed();
    if (sent)
        Q_EMIT codeSent(number);
}
