#include "host_window.h"

#include "channels/folder_picker_channel.h"
#include "channels/image_compressor_channel.h"
#include "platform/folder_dialog.h"
#include "platform/platform.h"
#include "view_controller.h"

#include <channels/messenger.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>

#include <atomic>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcHost, "lumivast.host")

namespace {
// Matches the splash background, so even the first uncomposited frame is not a white flash.
constexpr QColor kBackground{0x08, 0x08, 0x08};
} // namespace

HostWindow::HostWindow(EngineProject project, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
{}

HostWindow::~HostWindow()
{
    close();
}

bool HostWindow::open(const QString &title, QPoint origin, QSize size)
{
    close();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setTitle(title);
    m_window->setColor(kBackground);
    // Qt works in logical pixels and applies the monitor's scale itself.
    m_window->setGeometry(QRect(origin, size));
    m_window->installEventFilter(this);
    platform::applySystemTheme(static_cast<std::uintptr_t>(m_window->winId()));
    platform::watchSystemTheme(static_cast<std::uintptr_t>(m_window->winId()));
    if (!afterOpen()) {
        m_window.reset();
        return false;
    }
    return true;
}

bool HostWindow::afterOpen()
{
    m_controller = std::make_unique<ViewController>(m_project, m_window.get());
    if (!m_controller->load()) {
        m_error = m_controller->errorString();
        m_controller.reset();
        return false;
    }
    registerChannels(*m_controller->messenger());
    // The app's upload engine treats connections from before a sleep as suspect.
    const QPointer<channels::Messenger> messenger(m_controller->messenger());
    platform::watchPowerResume(static_cast<std::uintptr_t>(m_window->winId()), [messenger] {
        if (messenger)
            messenger->send(QStringLiteral("com.lumivast/power_events"),
                            {QStringLiteral("resumed"), {}}, [](const channels::Reply &) {});
    });
    const bool started =
        m_controller->run([this] { revealOnNextFrame(); },
                          [](const QString &title, const QString &message) {
                              qCCritical(lcHost) << "[Host] start-up failed:" << message;
                              platform::showFatalMessage(title, message);
                              QCoreApplication::exit(1);
                          },
                          [this](auto receiver) {
                              m_laterArgumentsReceiver = std::move(receiver);
                              const auto waiting = std::exchange(m_laterArgumentsWaiting, {});
                              for (const auto &arguments : waiting)
                                  m_laterArgumentsReceiver(arguments);
                          });
    if (!started) {
        m_error = QStringLiteral("The app module did not start");
        m_controller.reset();
        return false;
    }
    // Qt draws only windows that are shown. Shown transparent now, the window, its graphics
    // context and render thread come up while the app module starts, instead of after it; the
    // window turns opaque on its first frame with the app's content.
    showTransparent();
    return true;
}

void HostWindow::registerChannels(channels::Messenger &messenger)
{
    ImageCompressorChannel::registerOn(messenger);
    FolderPickerChannel::registerOn(messenger, platform::createFolderDialog());
}

void HostWindow::receiveLaterArguments(const QList<QByteArray> &arguments)
{
    if (m_window) {
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
        if (m_revealed)
            m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    if (m_laterArgumentsReceiver)
        m_laterArgumentsReceiver(arguments);
    else
        m_laterArgumentsWaiting.append(arguments);
}

void HostWindow::revealOnNextFrame()
{
    if (!m_window || m_revealed)
        return;
    // Make the window opaque once a frame with the app's content exists. A frame of the empty
    // window synchronised before this point may still be on its way: only a frame synchronised
    // after it counts.
    showTransparent();
    // frameSwapped comes from the render thread, and its queued notice can wait behind the whole
    // next frame when an animation on screen starts that one at once. The start of the next frame
    // (afterAnimating, on this thread) therefore also reveals the window once a frame is out.
    auto synced = std::make_shared<std::atomic_bool>(false);
    auto swapped = std::make_shared<std::atomic_bool>(false);
    m_revealConnections = {
        connect(
            m_window.get(), &QQuickWindow::afterSynchronizing, this, [synced] { *synced = true; },
            Qt::DirectConnection),
        connect(
            m_window.get(), &QQuickWindow::frameSwapped, this,
            [synced, swapped] {
                if (*synced)
                    *swapped = true;
            },
            Qt::DirectConnection),
        connect(
            m_window.get(), &QQuickWindow::frameSwapped, this,
            [this, swapped] {
                if (*swapped)
                    reveal();
            },
            Qt::QueuedConnection),
        connect(
            m_window.get(), &QQuickWindow::afterAnimating, this,
            [this, swapped] {
                if (*swapped)
                    reveal();
            },
            Qt::DirectConnection),
    };
    m_window->update();
}

void HostWindow::showTransparent()
{
    if (m_revealed || m_window->isVisible())
        return;
    m_window->setOpacity(0.0);
    m_window->show();
}

void HostWindow::reveal()
{
    if (!m_window || m_revealed)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_revealConnections))
        disconnect(connection);
    m_revealConnections.clear();
    m_revealed = true;
    m_window->setOpacity(1.0);
    Q_EMIT revealed();
}

void HostWindow::close()
{
    if (!m_window)
        return;
    beforeClose();
    m_window->removeEventFilter(this);
    for (const QMetaObject::Connection &connection : std::as_const(m_revealConnections))
        disconnect(connection);
    m_revealConnections.clear();
    m_window.reset();
    m_revealed = false;
}

void HostWindow::beforeClose()
{
    m_laterArgumentsReceiver = nullptr;
    m_controller.reset();
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close && m_quitWhenClosed) {
        // Stop the engine while the window still exists, then leave the event loop with 0.
        QMetaObject::invokeMethod(
            this,
            [this] {
                close();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
