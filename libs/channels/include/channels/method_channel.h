#pragma once

#include "channels/channels_export.h"
#include "channels/exceptions.h"
#include "channels/messenger.h"

#include <QCoroTask>
#include <QPointer>

namespace channels {

/// The caller's side of a named channel.
class CHANNELS_EXPORT MethodChannel final
{
public:
    MethodChannel(QString name, Messenger *messenger);

    [[nodiscard]] const QString &name() const { return m_name; }

    /// Resolves with the handler's value. Throws MissingPluginException when nothing serves the
    /// channel (including no messenger at all) or the handler answered not-implemented, and
    /// PlatformException for an error reply.
    [[nodiscard]] QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

private:
    QString m_name;
    QPointer<Messenger> m_messenger;
};

} // namespace channels
