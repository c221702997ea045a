#pragma once

#include <QObject>

#include <memory>

/// Whether the system believes it can reach the network, and when it woke from sleep. The
/// upload engine holds its work while this says offline and picks it up again by itself.
/// Tests put in a double; the app uses `createSystem`.
class NetworkReachability : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// The channel the host announces a wake from sleep on (method "resumed"); Windows only.
    static inline const QString kPowerChannel = QStringLiteral("com.lumivast/power_events");

    /// False only when the system reports no network at all: an unknown state counts as online,
    /// so a machine without a reachability backend still uploads.
    [[nodiscard]] virtual bool isOnline() const = 0;

    /// The platform's view: QNetworkInformation's reachability, plus the host's wake-from-sleep
    /// announcements when a host is present.
    [[nodiscard]] static std::unique_ptr<NetworkReachability> createSystem();

Q_SIGNALS:
    void onlineChanged(bool online);
    /// The system woke from sleep: connections made before it may be dead.
    void resumedFromSleep();
};
