// Paths held as UTF-8 text inside the program, turned into the library's paths and back without
// the process's code page: on Windows a path built from a narrow string would be read in the
// code page, which cannot hold most names; on Linux the bytes pass through unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path path_from_utf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// With '/' between the names on every system.
inline std::string generic_utf8_from_path(const std::filesystem::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}
