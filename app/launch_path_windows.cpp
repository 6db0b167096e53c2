// Absolute paths on Windows: drives and shares, either slash, the system's backslashes out.
#include "app/launch_path.h"

#include <filesystem>

namespace {

std::filesystem::path from_utf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

} // namespace

std::string absolute_launch_path(const std::string& path, const std::string& current_directory)
{
    std::string given = path;
    // file:///C:/dir/a.sga gives "/C:/dir/a.sga".
    if (given.size() >= 3 && given[0] == '/' && is_drive_letter(given[1]) && given[2] == ':')
        given.erase(0, 1);
    // A share (\\server\share) or a device path is absolute already; the library's paths do not
    // know those roots and would join them to the current drive.
    if (given.size() >= 2 && is_separator(given[0]) && is_separator(given[1])) {
        for (char& c : given)
            if (c == '/')
                c = '\\';
        return given;
    }
    std::filesystem::path full = from_utf8(given);
    if (!full.is_absolute() && !current_directory.empty())
        full = from_utf8(current_directory) / full;
    const std::u8string text = full.lexically_normal().make_preferred().u8string();
    return std::string(text.begin(), text.end());
}
