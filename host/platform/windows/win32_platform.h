#pragma once

// The Windows-only steps of program start. Win32 and the standard library only, so this layer
// compiles without Qt; platform_windows.cpp adapts it to platform/platform.h.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/windows/dpi_scale.h"

#include <string>
#include <vector>

namespace win32 {

/// Attaches to the parent's console, or allocates one when a debugger is present, and points
/// stdout, stderr and the C++ streams at it. False when the process stays without a console
/// (a double-click from Explorer), which is the normal case for a GUI program.
bool AttachOrAllocateConsole();

/// Makes the calling thread a COM single-threaded apartment. True when the matching
/// UninitializeComApartment is owed (also when COM was already initialised the same way).
[[nodiscard]] bool InitializeComApartment();
void UninitializeComApartment();

/// Dark title bar when the user's app theme is dark, light otherwise. Leaves the window as the
/// system draws it when the theme setting cannot be read.
void ApplySystemTheme(HWND window);

/// True for the message Windows sends to top-level windows when the colourisation changes.
[[nodiscard]] bool IsColorizationChange(const MSG *message);

/// True for the broadcast Windows sends to top-level windows when the system has woken from
/// sleep or hibernation.
[[nodiscard]] bool IsResumeFromSleep(const MSG *message);

/// Lets the system scale the window's frame and caption with its monitor. Only has an effect
/// while handling WM_NCCREATE. False when the system lacks the function or it failed.
bool EnableNonClientDpiScalingIfAvailable(HWND window);

/// Lets process `processId` take the foreground, which this process holds.
void AllowForegroundFor(DWORD processId);

/// Registers `scheme` as a URL protocol of the current user (HKCU\Software\Classes\<scheme>)
/// opening `programPath` with the link as its argument. Leaves a registration that already opens
/// this program untouched. False when the registry could not be written.
bool RegisterUrlScheme(const std::wstring &scheme, const std::wstring &programPath);

/// A modal error box with no owner window, for failures before or without the main window.
void ShowFatalMessage(const std::wstring &title, const std::wstring &message);

/// The Shell's common file-open dialog in folder mode, several folders at once, titled `title`
/// and owned by no window. Answers the chosen folders' file-system paths in UTF-8, in the
/// dialog's order; empty when the user cancelled or the dialog could not be created. Runs its own
/// modal message loop on the calling thread.
[[nodiscard]] std::vector<std::string> PickFolders(const std::wstring &title);

/// Effective DPI of the monitor nearest to `point`; the system DPI when that cannot be queried.
[[nodiscard]] unsigned MonitorDpi(POINT point);

/// The rectangle to create a window with: logical origin and size scaled by the DPI of the
/// monitor nearest to the origin.
[[nodiscard]] WindowRect PhysicalWindowRect(POINT origin, SIZE size);

} // namespace win32
