#include "platform/windows/win32_platform.h"

#include <objbase.h>

namespace win32 {

bool InitializeComApartment()
{
    // S_FALSE (already a single-threaded apartment) still takes a reference that must be
    // released; RPC_E_CHANGED_MODE (already multithreaded) takes none.
    return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void UninitializeComApartment()
{
    ::CoUninitialize();
}

} // namespace win32
