#include "platform/windows/win32_platform.h"

namespace win32 {

namespace {

bool SetString(HKEY key, const wchar_t *name, const std::wstring &value)
{
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                            bytes) == ERROR_SUCCESS;
}

// Creates (or opens) the subkey and sets its default value; `extra` names one more empty value.
bool WriteKey(const std::wstring &path, const std::wstring &defaultValue,
              const wchar_t *extra = nullptr)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = SetString(key, nullptr, defaultValue);
    if (ok && extra)
        ok = SetString(key, extra, std::wstring());
    ::RegCloseKey(key);
    return ok;
}

std::wstring ReadDefault(const std::wstring &path)
{
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr,
                       &size) != ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                       value.data(), &size) != ERROR_SUCCESS)
        return {};
    value.resize(size / sizeof(wchar_t) - 1); // drop the terminating null
    return value;
}

} // namespace

void AllowForegroundFor(DWORD processId)
{
    ::AllowSetForegroundWindow(processId);
}

bool RegisterUrlScheme(const std::wstring &scheme, const std::wstring &programPath)
{
    const std::wstring root = L"Software\\Classes\\" + scheme;
    const std::wstring command = L"\"" + programPath + L"\" \"%1\"";
    const std::wstring commandKey = root + L"\\shell\\open\\command";
    if (ReadDefault(commandKey) == command && ReadDefault(root) == L"URL:Lumivast link")
        return true;
    return WriteKey(root, L"URL:Lumivast link", L"URL Protocol") &&
           WriteKey(root + L"\\DefaultIcon", L"\"" + programPath + L"\",0") &&
           WriteKey(commandKey, command);
}

} // namespace win32
