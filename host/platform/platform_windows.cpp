// Windows: the Qt-facing side of the platform layer. Everything Win32 lives in windows/; this
// file only converts types and hooks the theme into Qt's native event stream.
#include "platform/platform.h"

#include "platform/windows/win32_platform.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace platform {

namespace {

HWND toHwnd(std::uintptr_t nativeWindow)
{
    return reinterpret_cast<HWND>(nativeWindow);
}

// Qt passes every non-input message of its windows through the application's native event
// filters, including the colourisation broadcast that never reaches the Qt event loop as an
// event. Owned by the application, so it goes away with it.
class ThemeWatcher final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit ThemeWatcher(QCoreApplication *app)
        : QObject(app)
    {
        app->installNativeEventFilter(this);
    }

    void watch(HWND window)
    {
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            m_windows.push_back(window);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG" || m_windows.empty())
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        const auto watched = std::find(m_windows.begin(), m_windows.end(), msg->hwnd);
        if (watched == m_windows.end())
            return false;
        if (msg->message == WM_NCDESTROY)
            m_windows.erase(watched); // the handle may be reused for an unrelated window
        else if (win32::IsColorizationChange(msg))
            win32::ApplySystemTheme(msg->hwnd);
        return false; // Qt still sees both messages
    }

private:
    std::vector<HWND> m_windows;
};

// The resume broadcast reaches top-level windows only, through the same native stream.
class PowerWatcher final : public QObject, public QAbstractNativeEventFilter
{
public:
    PowerWatcher(QCoreApplication *app, HWND window, std::function<void()> onResume)
        : QObject(app)
        , m_window(window)
        , m_onResume(std::move(onResume))
    {
        app->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != m_window)
            return false;
        if (msg->message == WM_NCDESTROY)
            deleteLater(); // the handle may be reused for an unrelated window
        else if (win32::IsResumeFromSleep(msg) && m_onResume)
            m_onResume();
        return false;
    }

private:
    HWND m_window;
    std::function<void()> m_onResume;
};

} // namespace

void attachConsole()
{
    win32::AttachOrAllocateConsole();
}

ComApartment::ComApartment()
    : m_initialized(win32::InitializeComApartment())
{}

ComApartment::~ComApartment()
{
    if (m_initialized)
        win32::UninitializeComApartment();
}

void applySystemTheme(std::uintptr_t nativeWindow)
{
    win32::ApplySystemTheme(toHwnd(nativeWindow));
}

void watchSystemTheme(std::uintptr_t nativeWindow)
{
    static QPointer<ThemeWatcher> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !nativeWindow)
        return;
    if (!watcher)
        watcher = new ThemeWatcher(app);
    watcher->watch(toHwnd(nativeWindow));
}

void watchPowerResume(std::uintptr_t nativeWindow, std::function<void()> onResume)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !nativeWindow)
        return;
    new PowerWatcher(app, toHwnd(nativeWindow), std::move(onResume));
}

bool isColorizationChange(const void *message)
{
    return win32::IsColorizationChange(static_cast<const MSG *>(message));
}

void allowForegroundFor(qint64 pid)
{
    if (pid > 0)
        win32::AllowForegroundFor(static_cast<DWORD>(pid));
}

bool registerUrlScheme(const QString &scheme, const QString &program)
{
    return win32::RegisterUrlScheme(scheme.toStdWString(), program.toStdWString());
}

void showFatalMessage(const QString &title, const QString &message)
{
    win32::ShowFatalMessage(title.toStdWString(), message.toStdWString());
}

} // namespace platform
