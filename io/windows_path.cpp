// Long, Unicode paths for Windows calls.
#include "io/windows_path.h"

#include <windows.h>

#include "io/utf16.h"

namespace {

std::wstring wide_from_utf8(std::string_view utf8)
{
    const std::u16string utf16 = utf16_from_utf8(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

} // namespace

std::wstring windows_path(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    std::wstring path = wide_from_utf8(utf8);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (path.starts_with(L"\\\\?\\"))
        return path;
    // The prefixed form takes no relative parts, so the system resolves them first.
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed)
        return path;
    full.resize(written);
    if (full.starts_with(L"\\\\.\\"))
        return full; // a device path: taken as it is
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string utf8_from_wide(std::wstring_view wide)
{
    return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()),
                                               wide.size()));
}
