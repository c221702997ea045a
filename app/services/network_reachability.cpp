/*
 * Reports whether the system is online and passes on the host's wake-from-sleep calls. The wake
 * handler is registered on construction if there is a messenger, but the network is watched only
 * from the first `isOnline` call; `onlineChanged` is not emitted before that.
 */
#include "services/network_reachability.h"

#include "main/app_runtime.h"

#include <channels/messenger.h>

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPointer>

Q_LOGGING_CATEGORY(lcReachability, "lumivast.upload.network")

using namespace Qt::Literals::StringLiterals;

namespace {

// Unknown, Local and Site count as online, not just Online.
bool onlineFor(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

class SystemReachability final : public NetworkReachability
{
public:
    SystemReachability()
    {
        if (auto *messenger = AppRuntime::messenger()) {
            // The handler may outlive this object; the guarded pointer then reads null, and the
            // host still gets its answer.
            QPointer<SystemReachability> self(this);
            messenger->setHandler(kPowerChannel, [self](const channels::MethodCall &call,
                                                        channels::MethodResult result) {
                if (call.method != u"resumed"_s) {
                    result.notImplemented();
                    return;
                }
                if (self) {
                    qCDebug(lcReachability) << "[Upload] System resumed from sleep";
                    Q_EMIT self->resumedFromSleep();
                }
                result.success();
            });
        }
    }

    [[nodiscard]] bool isOnline() const override
    {
        // The first question starts the watch, which changes members, hence the cast in a const
        // method.
        const_cast<SystemReachability *>(this)->watch();
        return m_online;
    }

private:
    // The backend plug-ins pull in GLib and a system bus connection: loaded when the answer is
    // first needed, not with the upload queue at start-up. Until then nothing was held for the
    // network, so no change can have been missed.
    void watch()
    {
        if (m_watching)
            return;
        // Set before the load, so a failed one is not tried again; `m_online` then stays true.
        m_watching = true;
        if (!QNetworkInformation::loadBackendByFeatures(
                QNetworkInformation::Feature::Reachability)) {
            qCDebug(lcReachability) << "[Upload] No reachability backend; treated as online";
            return;
        }
        QNetworkInformation *info = QNetworkInformation::instance();
        m_online = onlineFor(info->reachability());
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    const bool online = onlineFor(reachability);
                    // Several system states map to one answer: a move from Online to Local changes
                    // nothing here, and only a real flip is announced.
                    if (online == m_online)
                        return;
                    m_online = online;
                    qCDebug(lcReachability).noquote()
                        << (online ? u"[Upload] Network back"_s : u"[Upload] Network lost"_s);
                    Q_EMIT onlineChanged(online);
                });
    }

    bool m_watching = false;
    bool m_online = true;
};

} // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::createSystem()
{
    return std::make_unique<SystemReachability>();
}
