#pragma once

#include "engine_project.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class QQuickWindow;
class ViewController;

namespace channels {
class Messenger;
}

/// The one main window. It opens hidden, starts the engine on the app module inside it and
/// shows itself only once the engine has drawn a frame with the app's content, so the user
/// never sees an empty window.
class HostWindow final : public QObject
{
    Q_OBJECT
public:
    explicit HostWindow(EngineProject project, QObject *parent = nullptr);
    ~HostWindow() override;

    /// Creates the window (hidden) and starts the engine in it. False when either fails; the
    /// reason is in `errorString`.
    [[nodiscard]] bool open(const QString &title, QPoint origin, QSize size);
    void close();
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }

    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }
    [[nodiscard]] bool isRevealed() const { return m_revealed; }
    [[nodiscard]] const QString &errorString() const { return m_error; }

    /// Registers the host's native channels on the engine's messenger: the image compressor, then
    /// the folder picker.
    static void registerChannels(channels::Messenger &messenger);

    /// Arguments of a later start of the program: brings the window to the front and passes
    /// them to the app module, or keeps them until the module asks for them.
    void receiveLaterArguments(const QList<QByteArray> &arguments);

Q_SIGNALS:
    void revealed();

private:
    bool afterOpen();
    void beforeClose();
    void revealOnNextFrame();
    /// Shows the window transparent, unless it is shown already.
    void showTransparent();
    void reveal();
    bool eventFilter(QObject *watched, QEvent *event) override;

    EngineProject m_project;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<ViewController> m_controller;
    QList<QMetaObject::Connection> m_revealConnections;
    bool m_quitWhenClosed = false;
    bool m_revealed = false;
    QString m_error;
    // Code of the app module: dropped before the module goes.
    std::function<void(const QList<QByteArray> &)> m_laterArgumentsReceiver;
    QList<QList<QByteArray>> m_laterArgumentsWaiting;
};
