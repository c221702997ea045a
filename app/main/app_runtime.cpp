#include "main/app_runtime.h"

#include <channels/messenger.h>

#include <QQmlEngine>
#include <QQuickWindow>

namespace {

struct State
{
    QPointer<QQmlEngine> engine;
    QPointer<QQuickWindow> window;
    QPointer<channels::Messenger> messenger;
    QList<QByteArray> arguments;
    AppRuntime::LaterArgumentsWatch laterArgumentsWatch;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void AppRuntime::set(QQmlEngine *engine, QQuickWindow *window, channels::Messenger *messenger,
                     QList<QByteArray> arguments)
{
    state() = State{engine, window, messenger, std::move(arguments), {}};
}

QQmlEngine *AppRuntime::engine()
{
    return state().engine;
}

QQuickWindow *AppRuntime::window()
{
    return state().window;
}

channels::Messenger *AppRuntime::messenger()
{
    return state().messenger;
}

const QList<QByteArray> &AppRuntime::arguments()
{
    return state().arguments;
}

void AppRuntime::setLaterArgumentsWatch(LaterArgumentsWatch watch)
{
    state().laterArgumentsWatch = std::move(watch);
}

bool AppRuntime::watchLaterArguments(ArgumentsReceiver receiver)
{
    if (!state().laterArgumentsWatch)
        return false;
    state().laterArgumentsWatch(std::move(receiver));
    return true;
}
