#pragma once

// The process-level services whose real form exists only on Windows. Each has a Windows
// implementation in windows/ (Win32 only, no Qt) and a portable one in portable/.

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

/// Output to the parent's console, or to a new one when a debugger is attached.
void attachConsole();

/// COM single-threaded apartment for the main thread, for the life of the object.
class ComApartment final
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialized = false;
};

/// Dark or light title bar from the user's app theme. `nativeWindow` is the window's native
/// handle (HWND on Windows).
void applySystemTheme(std::uintptr_t nativeWindow);

/// Themes the title bar again each time the system colourisation changes, for as long as the
/// window exists.
void watchSystemTheme(std::uintptr_t nativeWindow);

/// True when the native message announces a change of the system colourisation, after which
/// the title bar is themed again. `message` is the platform's native message (MSG* on Windows).
[[nodiscard]] bool isColorizationChange(const void *message);

/// Calls `onResume` each time the system wakes from sleep, for as long as the window exists.
/// Nothing happens where the platform gives no such notice to a window (outside Windows).
void watchPowerResume(std::uintptr_t nativeWindow, std::function<void()> onResume);

/// Lets the process `pid` bring its window to the front although this process holds the
/// foreground (it was just started by the user). Nothing to do outside Windows.
void allowForegroundFor(qint64 pid);

/// Makes links of `scheme` open `program` with the link as its one argument, for the current
/// user and without administrator rights. Writes only what is missing or points elsewhere.
/// False when that failed. On other systems the installed desktop entry does this.
bool registerUrlScheme(const QString &scheme, const QString &program);

/// Tells the user that the app cannot start. Blocks until they have read it.
void showFatalMessage(const QString &title, const QString &message);

} // namespace platform
