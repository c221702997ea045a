#include "platform/windows/win32_platform.h"

namespace win32 {

void ShowFatalMessage(const std::wstring &title, const std::wstring &message)
{
    // MB_SETFOREGROUND: the program may have no visible window yet, and a box behind other
    // windows would look like a hang.
    ::MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace win32
