#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace channels {
class Messenger;
}

namespace engine {

/// What the host hands the app module when it starts it.
struct AppEntryContext
{
    QQmlEngine *engine = nullptr;
    /// The app places its root item in this window's content item.
    QQuickWindow *window = nullptr;
    /// The host's messenger, on which it has registered its channels.
    channels::Messenger *messenger = nullptr;
    /// The command-line arguments after the program path, as UTF-8, in order.
    QList<QByteArray> arguments;
    /// Called once the root item is in the window, so the host can reveal it on the next frame.
    std::function<void()> rootShown;
    /// Called when start-up cannot continue: the host tells the user and ends the process.
    std::function<void(const QString &title, const QString &message)> fatal;
    /// Gives the host the app's receiver for the arguments of later starts of the program (a
    /// second start hands them to this running instance and exits). Arguments that arrived
    /// before are passed on at once, in order. The host drops the receiver before it unloads the
    /// module. Empty when the host has no such facility.
    std::function<void(std::function<void(const QList<QByteArray> &)> receiver)>
        watchLaterArguments;
};

/// Name of the exported C function `bool lumivast_app_main(const engine::AppEntryContext *)`.
/// It returns false when the app could not start at all (the host then exits with code 1).
inline constexpr char kAppEntrySymbol[] = "lumivast_app_main";
using AppEntryFunction = bool (*)(const AppEntryContext *);

} // namespace engine
