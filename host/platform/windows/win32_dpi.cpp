#include "platform/windows/win32_platform.h"

#include <shellscalingapi.h>

namespace win32 {

namespace {

// GetProcAddress returns a generic pointer; going through void (*)() keeps GCC's
// -Wcast-function-type quiet about the one cast that is meant.
template<typename Function>
Function functionFrom(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

unsigned systemDpi()
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return kDefaultDpi;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

} // namespace

bool EnableNonClientDpiScalingIfAvailable(HWND window)
{
    // Windows 10 1607 added it; looked up so that older systems still start.
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    if (!user32)
        return false;
    const auto enable =
        functionFrom<EnableNonClientDpiScaling>(user32, "EnableNonClientDpiScaling");
    return enable && enable(window);
}

unsigned MonitorDpi(POINT point)
{
    // Shcore is loaded on demand from System32 only, so a DLL beside the program cannot stand in.
    using GetDpiForMonitor = HRESULT(WINAPI *)(HMONITOR, MONITOR_DPI_TYPE, UINT *, UINT *);
    HMODULE shcore = ::LoadLibraryExW(L"Shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shcore)
        return systemDpi();
    unsigned dpi = 0;
    if (const auto getDpi = functionFrom<GetDpiForMonitor>(shcore, "GetDpiForMonitor")) {
        HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 0;
        UINT dpiY = 0;
        if (SUCCEEDED(getDpi(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
            dpi = dpiX;
    }
    ::FreeLibrary(shcore);
    return dpi > 0 ? dpi : systemDpi();
}

WindowRect PhysicalWindowRect(POINT origin, SIZE size)
{
    return ScaleToPhysical(WindowRect{static_cast<int>(origin.x), static_cast<int>(origin.y),
                                      static_cast<int>(size.cx), static_cast<int>(size.cy)},
                           MonitorDpi(origin));
}

} // namespace win32
