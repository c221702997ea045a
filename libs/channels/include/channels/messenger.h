#pragma once

#include "channels/channels_export.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace channels {

struct MethodCall
{
    QString method;
    QVariant arguments;
};

/// What a call got back: exactly one of a value, an error or not-implemented.
struct Reply
{
    enum class Kind
    {
        Success,
        Error,
        NotImplemented
    };
    Kind kind = Kind::NotImplemented;
    QVariant value; // Success
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;
};

class ReplyState;

/// The handler's side of one call. Copyable; all copies answer the same call. The first answer
/// wins and later ones are ignored with a warning. If every copy is destroyed unanswered the
/// caller gets an error, so a forgotten reply never leaves the caller waiting. Safe to answer
/// from any thread; the reply is delivered on the caller's thread.
class CHANNELS_EXPORT MethodResult
{
public:
    explicit MethodResult(std::shared_ptr<ReplyState> state);

    void success(const QVariant &value = {}) const;
    void error(const QString &code, const QString &message, const QVariant &details = {}) const;
    void notImplemented() const;
    [[nodiscard]] bool answered() const;

private:
    std::shared_ptr<ReplyState> m_state;
};

using MethodHandler = std::function<void(const MethodCall &call, MethodResult result)>;
using ReplyCallback = std::function<void(const Reply &reply)>;

/// Routes named method calls to the handler registered for a channel. Lives on the UI thread;
/// handlers are invoked there, asynchronously, after the caller has returned.
class CHANNELS_EXPORT Messenger final : public QObject
{
    Q_OBJECT
public:
    explicit Messenger(QObject *parent = nullptr);
    ~Messenger() override;

    void setHandler(const QString &channel, MethodHandler handler);
    void removeHandler(const QString &channel);
    [[nodiscard]] bool hasHandler(const QString &channel) const;

    /// Sends a call; `onReply` runs exactly once on this messenger's thread. Arguments and reply
    /// values cross the standard codec, so neither side shares storage with the other. Throws
    /// CodecError at once when the arguments cannot be encoded.
    void send(const QString &channel, const MethodCall &call, ReplyCallback onReply);

private:
    QHash<QString, MethodHandler> m_handlers;
};

} // namespace channels
