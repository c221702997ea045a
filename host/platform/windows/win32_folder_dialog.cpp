#include "platform/windows/win32_platform.h"

#include <objbase.h>
#include <shobjidl.h>

namespace win32 {

namespace {

std::string toUtf8(const wchar_t *text)
{
    const int length = static_cast<int>(wcslen(text));
    if (length == 0)
        return {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The chosen items' file-system paths; an item without one (it cannot normally be chosen, the
// dialog forces file-system items) is left out.
std::vector<std::string> resultPaths(IFileOpenDialog *dialog)
{
    std::vector<std::string> paths;
    IShellItemArray *items = nullptr;
    if (FAILED(dialog->GetResults(&items)))
        return paths;
    DWORD count = 0;
    if (FAILED(items->GetCount(&count)))
        count = 0;
    for (DWORD index = 0; index < count; ++index) {
        IShellItem *item = nullptr;
        if (FAILED(items->GetItemAt(index, &item)))
            continue;
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            paths.push_back(path ? toUtf8(path) : std::string());
            ::CoTaskMemFree(path);
        }
        item->Release();
    }
    items->Release();
    return paths;
}

} // namespace

std::vector<std::string> PickFolders(const std::wstring &title)
{
    // On the main thread COM is normally initialised already (S_FALSE), which still takes a
    // reference to give back.
    const bool comInitialized =
        SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    std::vector<std::string> paths;
    IFileOpenDialog *dialog = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IFileOpenDialog, reinterpret_cast<void **>(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        if (FAILED(dialog->GetOptions(&options)))
            options = 0;
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_ALLOWMULTISELECT |
                           FOS_PATHMUSTEXIST);
        dialog->SetTitle(title.c_str());
        if (SUCCEEDED(dialog->Show(nullptr)))
            paths = resultPaths(dialog);
        dialog->Release();
    }
    if (comInitialized)
        ::CoUninitialize();
    return paths;
}

} // namespace win32
