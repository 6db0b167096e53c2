// Windows paths: either slash separates, and a root is a drive, a share or a device prefix.
#include "extract/native_path.h"

namespace {

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of the name that starts at `from`, and of the separator after it when there is one.
std::size_t past_name(std::string_view path, std::size_t from)
{
    while (from < path.size() && !is_path_separator(path[from]))
        ++from;
    return from < path.size() ? from + 1 : from;
}

} // namespace

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::size_t path_root_length(std::string_view path)
{
    const auto separator_at = [&](std::size_t i) {
        return i < path.size() && is_path_separator(path[i]);
    };
    if (separator_at(0) && separator_at(1)) {
        // "\\?\C:\", "\\?\UNC\server\share\", "\\.\device\", or "\\server\share\".
        if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separator_at(3)) {
            const std::string_view rest = path.substr(4);
            if (rest.size() >= 2 && is_drive_letter(rest[0]) && rest[1] == ':')
                return 4 + (rest.size() > 2 && is_path_separator(rest[2]) ? 3 : 2);
            if (rest.substr(0, 4) == "UNC\\")
                return past_name(path, past_name(path, 8));
            return past_name(path, 4);
        }
        return past_name(path, past_name(path, 2));
    }
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':')
        return separator_at(2) ? 3 : 2;
    return separator_at(0) ? 1 : 0;
}

std::size_t longest_output_path()
{
    // Long paths take 32767 UTF-16 units, and no unit takes more than three bytes of UTF-8: a
    // longer path surely does not fit; below that the system has the last word.
    return std::size_t{32767} * 3;
}
