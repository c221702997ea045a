#include "services/client_context_service.h"

#include "main/app_info.h"
#include "services/sim_country_service.h"
#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

Q_LOGGING_CATEGORY(lcClientContext, "lumivast.clientcontext")

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString platformName()
{
#ifdef Q_OS_WIN
    return u"windows"_s;
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

ClientContextService &ClientContextService::instance()
{
    static ClientContextService service;
    return service;
}

QCoro::Task<> ClientContextService::init()
{
    if (m_collected)
        co_return;
    m_collected = true;
    co_await collect();
}

QCoro::Task<> ClientContextService::collect()
{
    try {
        AppInfo &info = AppInfo::instance();
        if (!info.isLoaded())
            info.loadPackageInfo();
        if (!info.isLoaded())
            throw AppException(u"package metadata is not available"_s);
        m_appVersion = nonEmpty(info.version());
        m_appBuild = nonEmpty(info.buildNumber());
    } catch (const std::exception &error) {
        qCWarning(lcClientContext).noquote()
            << u"[ClientContext] PackageInfo failed: "_s + QString::fromUtf8(error.what());
    }
    try {
        collectDeviceFacts();
    } catch (const std::exception &error) {
        qCWarning(lcClientContext).noquote()
            << u"[ClientContext] DeviceInfo failed: "_s + QString::fromUtf8(error.what());
    }
    // Never throws: it falls back to "IN" itself.
    m_simCountry = co_await SimCountryService::getCountryCode();
}

void ClientContextService::collectDeviceFacts()
{
    const QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        throw AppException(u"the computer name is not available"_s);
#ifdef Q_OS_WIN
    const QSettings version(
        u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"_s,
        QSettings::NativeFormat);
    const QString product = version.value(u"ProductName"_s).toString();
    const QString build = version.value(u"CurrentBuildNumber"_s).toString();
    if (product.isEmpty() || build.isEmpty())
        throw AppException(u"the Windows version is not available"_s);
    m_deviceModel = host;
    m_deviceManufacturer = u"Microsoft"_s;
    m_osName = u"Windows"_s;
    m_osVersion = product + u" build "_s + build;
#else
    // The same facts as this system tells them; no manufacturer is known here.
    m_deviceModel = host;
    m_osName = nonEmpty(QSysInfo::productType());
    m_osVersion =
        nonEmpty(QSysInfo::prettyProductName() + u" kernel "_s + QSysInfo::kernelVersion());
#endif
}

QCoro::Task<> ClientContextService::push(QString trigger, std::optional<QString> phone,
                                         std::optional<QString> userId,
                                         std::optional<QJsonObject> extra)
{
    const bool hasPhone = phone && !phone->isEmpty();
    const bool hasUser = userId && !userId->isEmpty();
    if (!hasPhone && !hasUser) {
        qCDebug(lcClientContext).noquote()
            << u"[ClientContext] skip "_s + trigger + u", no phone or user_id"_s;
        co_return;
    }
    try {
        if (!m_collected) {
            co_await collect();
            m_collected = true;
        }
        const QJsonObject body =
            payload(trigger, phone, userId, extra, QDateTime::currentDateTimeUtc());
        OrderedParams params;
        // The service reads the keys in the order the payload lists them.
        static const QStringList order = {u"phone"_s,
                                          u"user_id"_s,
                                          u"platform"_s,
                                          u"device_model"_s,
                                          u"device_manufacturer"_s,
                                          u"os_name"_s,
                                          u"os_version"_s,
                                          u"app_version"_s,
                                          u"app_build"_s,
                                          u"sim_country"_s,
                                          u"locale"_s,
                                          u"timezone"_s,
                                          u"trigger_source"_s,
                                          u"client_time"_s,
                                          u"extra"_s};
        for (const QString &key : order) {
            if (body.contains(key))
                params.append({key, body.value(key)});
        }
        co_await SupabaseService::instance().invokeFunction(u"client-context-write"_s, params);
    } catch (const std::exception &error) {
        qCDebug(lcClientContext).noquote() << u"[ClientContext] push("_s + trigger +
                                                  u") failed: "_s + QString::fromUtf8(error.what());
    }
}

QJsonObject ClientContextService::payload(const QString &trigger,
                                          const std::optional<QString> &phone,
                                          const std::optional<QString> &userId,
                                          const std::optional<QJsonObject> &extra,
                                          const QDateTime &nowUtc) const
{
    QJsonObject body;
    if (phone && !phone->isEmpty())
        body.insert(u"phone"_s, *phone);
    if (userId && !userId->isEmpty())
        body.insert(u"user_id"_s, *userId);
    body.insert(u"platform"_s, platformName());
    const auto putKnown = [&body](const QString &key, const std::optional<QString> &value) {
        if (value)
            body.insert(key, *value);
    };
    putKnown(u"device_model"_s, m_deviceModel);
    putKnown(u"device_manufacturer"_s, m_deviceManufacturer);
    putKnown(u"os_name"_s, m_osName);
    putKnown(u"os_version"_s, m_osVersion);
    putKnown(u"app_version"_s, m_appVersion);
    putKnown(u"app_build"_s, m_appBuild);
    putKnown(u"sim_country"_s, m_simCountry);
    body.insert(u"locale"_s, QLocale::system().name());
    body.insert(u"timezone"_s, timezoneText());
    body.insert(u"trigger_source"_s, trigger);
    body.insert(u"client_time"_s, nowUtc.toUTC().toString(Qt::ISODateWithMs));
    if (extra)
        body.insert(u"extra"_s, *extra);
    return body;
}

QString ClientContextService::timezoneText(const QTimeZone &zone, const QDateTime &at)
{
    if (!zone.isValid())
        return {};
    const int offsetSeconds = zone.offsetFromUtc(at);
    const int totalMinutes = std::abs(offsetSeconds) / 60;
    const QString sign = offsetSeconds < 0 ? u"-"_s : u"+"_s;
    const QString name = zone.displayName(at, QTimeZone::LongName);
    return name + u" (UTC"_s + sign + QString::number(totalMinutes / 60).rightJustified(2, u'0') +
           u':' + QString::number(totalMinutes % 60).rightJustified(2, u'0') + u')';
}

QString ClientContextService::timezoneText()
{
    return timezoneText(QTimeZone::systemTimeZone(), QDateTime::currentDateTime());
}
