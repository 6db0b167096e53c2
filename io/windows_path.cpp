// Long, Unicode paths for Windows calls.
#include "io/windows_path.h"

#include <windows.h>

#include <climits>

#include "io/utf16.h"

bool wide_from_utf8(std::string_view utf8, std::wstring& wide)
{
    wide.clear();
    if (utf8.empty())
        return true;
    if (utf8.size() > INT_MAX)
        return false;
    const int size = static_cast<int>(utf8.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(),
                                 length) == length;
}

std::wstring windows_path(std::string_view utf8)
{
    std::wstring wide;
    if (utf8.empty() || !wide_from_utf8(utf8, wide) || wide.find(L'\0') != std::wstring::npos)
        return {};
    if (wide.starts_with(L"\\\\?\\"))
        return wide;
    // The prefixed form takes no relative parts and no '/', so the system resolves them first.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\"))
        return full; // a device path: taken as it is
    std::wstring prefixed =
        full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    // "\\?\C:\" keeps its separator; a directory named with one after it is the directory.
    while (prefixed.size() > 7 && prefixed.back() == L'\\')
        prefixed.pop_back();
    return prefixed;
}

std::string utf8_from_wide(std::wstring_view wide)
{
    return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()),
                                               wide.size()));
}
