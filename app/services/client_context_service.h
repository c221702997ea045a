#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

/// Reports this installation (app build, device, operating system, SIM country) to the service
/// with a trigger name. Collected once per process; a push never throws and nobody waits for it.
class ClientContextService final
{
public:
    [[nodiscard]] static ClientContextService &instance();

    /// Collects the facts once; later calls do nothing.
    QCoro::Task<> init();
    /// Sends one report to "client-context-write". Skipped when neither phone nor user id is
    /// given; every failure is logged and swallowed.
    QCoro::Task<> push(QString trigger, std::optional<QString> phone = std::nullopt,
                       std::optional<QString> userId = std::nullopt,
                       std::optional<QJsonObject> extra = std::nullopt);

    /// The report's body, keys in the service's order.
    [[nodiscard]] QJsonObject payload(const QString &trigger, const std::optional<QString> &phone,
                                      const std::optional<QString> &userId,
                                      const std::optional<QJsonObject> &extra,
                                      const QDateTime &nowUtc) const;

    /// "India Standard Time (UTC+05:30)": the zone's name and its offset at `at`.
    [[nodiscard]] static QString timezoneText(const QTimeZone &zone, const QDateTime &at);
    [[nodiscard]] static QString timezoneText();

    [[nodiscard]] bool isCollected() const { return m_collected; }

private:
    ClientContextService() = default;
    QCoro::Task<> collect();
    void collectDeviceFacts();

    bool m_collected = false;
    std::optional<QString> m_appVersion;
    std::optional<QString> m_appBuild;
    std::optional<QString> m_deviceModel;
    std::optional<QString> m_deviceManufacturer;
    std::optional<QString> m_osName;
    std::optional<QString> m_osVersion;
    std::optional<QString> m_simCountry;
};
