/*
 * Asks a platform channel for the SIM's country code and turns an empty answer or a standard
 * exception into the fallback, so callers get a code to work with.
 */
#include "services/sim_country_service.h"

#include "main/app_runtime.h"

#include <channels/exceptions.h>
#include <channels/method_channel.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSimCountry, "lumivast.simcountry")

using namespace Qt::Literals::StringLiterals;

QCoro::Task<QString> SimCountryService::getCountryCode()
{
    try {
        const channels::MethodChannel channel(u"com.lumivast/sim"_s, AppRuntime::messenger());
        const QVariant answer = co_await channel.invokeMethod(u"getSimCountryCode"_s);
        const QString code = answer.toString();
        co_return code.isEmpty() ? kFallback : code;
    } catch (const channels::MissingPluginException &) {
        // Handled apart from other errors so that a host without this channel adds nothing to the
        // log.
        co_return kFallback;
    } catch (const std::exception &error) {
        qCDebug(lcSimCountry).noquote()
            << u"[SimCountry] getSimCountryCode failed: "_s + QString::fromUtf8(error.what());
        co_return kFallback;
    }
}
