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
    state() = State{engine, window, messenger, std::move(arguments)};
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
