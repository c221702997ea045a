#include "platform/windows/win32_platform.h"

namespace win32 {

bool IsResumeFromSleep(const MSG *message)
{
    // PBT_APMRESUMEAUTOMATIC comes with every resume; PBT_APMRESUMESUSPEND follows it only when
    // a user is present, so listening to both would announce one wake twice.
    return message && message->message == WM_POWERBROADCAST &&
           message->wParam == PBT_APMRESUMEAUTOMATIC;
}

} // namespace win32
