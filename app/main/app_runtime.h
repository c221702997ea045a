#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace channels {
class Messenger;
}

/// What the host gave the app module at its entry point, for the code that needs it later
/// (channel callers, the root object).
class AppRuntime final
{
public:
    static void set(QQmlEngine *engine, QQuickWindow *window, channels::Messenger *messenger,
                    QList<QByteArray> arguments);

    [[nodiscard]] static QQmlEngine *engine();
    [[nodiscard]] static QQuickWindow *window();
    /// Null when no host is present (tests); channel calls then see not-implemented.
    [[nodiscard]] static channels::Messenger *messenger();
    /// The entry-point arguments as the host passed them (UTF-8). The app does not interpret them.
    [[nodiscard]] static const QList<QByteArray> &arguments();

    using ArgumentsReceiver = std::function<void(const QList<QByteArray> &)>;
    using LaterArgumentsWatch = std::function<void(ArgumentsReceiver)>;
    /// The host's hand-over of later starts' arguments (see engine::AppEntryContext).
    static void setLaterArgumentsWatch(LaterArgumentsWatch watch);
    /// Passes `receiver` to the host; false when the host offers no such hand-over.
    static bool watchLaterArguments(ArgumentsReceiver receiver);
};
