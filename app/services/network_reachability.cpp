#include "services/network_reachability.h"

#include "main/app_runtime.h"

#include <channels/messenger.h>

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPointer>

Q_LOGGING_CATEGORY(lcReachability, "lumivast.upload.network")

using namespace Qt::Literals::StringLiterals;

namespace {

bool onlineFor(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

class SystemReachability final : public NetworkReachability
{
public:
    SystemReachability()
    {
        if (QNetworkInformation::loadBackendByFeatures(
                QNetworkInformation::Feature::Reachability)) {
            m_info = QNetworkInformation::instance();
            m_online = onlineFor(m_info->reachability());
            connect(m_info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        const bool online = onlineFor(reachability);
                        if (online == m_online)
                            return;
                        m_online = online;
                        qCDebug(lcReachability).noquote()
                            << (online ? u"[Upload] Network back"_s : u"[Upload] Network lost"_s);
                        Q_EMIT onlineChanged(online);
                    });
        } else {
            qCDebug(lcReachability) << "[Upload] No reachability backend; treated as online";
        }
        if (auto *messenger = AppRuntime::messenger()) {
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

    [[nodiscard]] bool isOnline() const override { return m_online; }

private:
    QNetworkInformation *m_info = nullptr;
    bool m_online = true;
};

} // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::createSystem()
{
    return std::make_unique<SystemReachability>();
}
