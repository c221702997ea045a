#include "platform/windows/win32_platform.h"

#include <cstdio>
#include <io.h>
#include <iostream>

namespace win32 {

namespace {

// A GUI-subsystem process starts with its C runtime streams unconnected; they only reach a
// console once reopened on it.
void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

bool AttachOrAllocateConsole()
{
    // Started from a terminal: write there. Started by a debugger without one: give the
    // developer a console. Started from Explorer: stay silent rather than flash a console.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && !(::IsDebuggerPresent() && ::AllocConsole()))
        return false;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    return true;
}

} // namespace win32
