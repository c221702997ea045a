#include "channels/messenger.h"

#include "channels/standard_codec.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <atomic>

Q_LOGGING_CATEGORY(lcChannels, "lumivast.channels")

namespace channels {

class ReplyState
{
public:
    ReplyState(QPointer<QObject> context, ReplyCallback callback, QString where)
        : m_context(std::move(context))
        , m_callback(std::move(callback))
        , m_where(std::move(where))
    {}

    ~ReplyState()
    {
        if (!m_answered.load()) {
            Reply reply;
            reply.kind = Reply::Kind::Error;
            reply.errorCode = QStringLiteral("channel-error");
            reply.errorMessage = QStringLiteral("The handler dropped the call without replying");
            deliver(std::move(reply));
        }
    }

    void answer(Reply reply)
    {
        if (m_answered.exchange(true)) {
            qCWarning(lcChannels) << "[Channels] second reply ignored for" << m_where;
            return;
        }
        deliver(std::move(reply));
    }

    [[nodiscard]] bool answered() const { return m_answered.load(); }

private:
    void deliver(Reply reply)
    {
        // Encode on the answering thread; the caller decodes its own copy.
        QByteArray value;
        QByteArray details;
        try {
            value = StandardCodec::encode(reply.value);
            details = StandardCodec::encode(reply.errorDetails);
        } catch (const CodecError &e) {
            reply = Reply{
                Reply::Kind::Error,
                {},
                QStringLiteral("channel-error"),
                QStringLiteral("Reply could not be encoded: %1").arg(QString::fromUtf8(e.what())),
                {}};
            value = StandardCodec::encode({});
            details = StandardCodec::encode({});
        }
        QObject *context = m_context.data();
        if (!context)
            return; // the caller's side is gone; nobody is waiting
        QMetaObject::invokeMethod(
            context,
            [callback = m_callback, kind = reply.kind, code = reply.errorCode,
             message = reply.errorMessage, value, details] {
                Reply out;
                out.kind = kind;
                out.errorCode = code;
                out.errorMessage = message;
                out.value = StandardCodec::decode(value);
                out.errorDetails = StandardCodec::decode(details);
                callback(out);
            },
            Qt::QueuedConnection);
    }

    QPointer<QObject> m_context;
    ReplyCallback m_callback;
    QString m_where;
    std::atomic_bool m_answered{false};
};

MethodResult::MethodResult(std::shared_ptr<ReplyState> state)
    : m_state(std::move(state))
{}

void MethodResult::success(const QVariant &value) const
{
    m_state->answer(Reply{Reply::Kind::Success, value, {}, {}, {}});
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    m_state->answer(Reply{Reply::Kind::Error, {}, code, message, details});
}

void MethodResult::notImplemented() const
{
    m_state->answer(Reply{Reply::Kind::NotImplemented, {}, {}, {}, {}});
}

bool MethodResult::answered() const
{
    return m_state->answered();
}

Messenger::Messenger(QObject *parent)
    : QObject(parent)
{}

Messenger::~Messenger() = default;

void Messenger::setHandler(const QString &channel, MethodHandler handler)
{
    m_handlers.insert(channel, std::move(handler));
}

void Messenger::removeHandler(const QString &channel)
{
    m_handlers.remove(channel);
}

bool Messenger::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

void Messenger::send(const QString &channel, const MethodCall &call, ReplyCallback onReply)
{
    const QByteArray arguments = StandardCodec::encode(call.arguments);
    auto state = std::make_shared<ReplyState>(QPointer<QObject>(this), std::move(onReply),
                                              channel + QLatin1Char('/') + call.method);
    QMetaObject::invokeMethod(
        this,
        [this, channel, method = call.method, arguments, state = std::move(state)]() mutable {
            MethodResult result(std::move(state));
            const auto it = m_handlers.constFind(channel);
            if (it == m_handlers.cend()) {
                result.notImplemented();
                return;
            }
            const MethodHandler handler = it.value(); // a handler may replace itself
            try {
                handler(MethodCall{method, StandardCodec::decode(arguments)}, result);
            } catch (const std::exception &e) {
                if (!result.answered())
                    result.error(QStringLiteral("channel-error"), QString::fromUtf8(e.what()));
            }
        },
        Qt::QueuedConnection);
}

} // namespace channels
