#include "channels/method_channel.h"

#include <QCoroSignal>

#include <optional>

namespace channels {
namespace {

// Bridges the callback API to a coroutine: the signal fires once, with the reply.
class ReplyWaiter final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void replied(const channels::Reply &reply);
};

} // namespace

MethodChannel::MethodChannel(QString name, Messenger *messenger)
    : m_name(std::move(name))
    , m_messenger(messenger)
{}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    const QString channel = m_name;
    if (!m_messenger)
        throw MissingPluginException(method, channel);

    ReplyWaiter waiter;
    std::optional<Reply> reply;
    // The waiter lives in this coroutine's frame: once it is gone, so is `reply`.
    m_messenger->send(channel, MethodCall{method, arguments},
                      [&reply, waiter = QPointer(&waiter)](const Reply &r) {
                          if (!waiter)
                              return;
                          reply = r;
                          Q_EMIT waiter->replied(r);
                      });
    if (!reply)
        co_await qCoro(&waiter, &ReplyWaiter::replied);

    switch (reply->kind) {
    case Reply::Kind::Success:
        co_return reply->value;
    case Reply::Kind::Error:
        throw PlatformException(reply->errorCode, reply->errorMessage, reply->errorDetails);
    case Reply::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(method, channel);
}

} // namespace channels

#include "method_channel.moc"
