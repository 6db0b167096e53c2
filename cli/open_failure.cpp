// Looking again at a path that would not open, to tell the user why.
#include "cli/open_failure.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

// Looks at the path afresh and returns the first reason that fits: a status error, then the file
// type, then a trial open, then the size. A file that passes them all still gets the general
// answer.
std::string open_failure_reason(const std::string& path)
{
    // Going through u8string makes the path read as UTF-8 on every platform.
    const fs::path native(std::u8string(path.begin(), path.end()));
    std::error_code error;
    const fs::file_status status = fs::status(native, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            return "no such file";
        if (error == std::errc::permission_denied)
            return "permission denied";
        return "it cannot be read";
    }
    if (status.type() == fs::file_type::not_found)
        return "no such file";
    if (status.type() == fs::file_type::directory)
        return "it is a directory";
    if (status.type() != fs::file_type::regular)
        return "it is not a regular file";
    // Cleared so that an EACCES left by an earlier call is not taken for this open's.
    errno = 0;
    std::ifstream stream(native, std::ios::binary);
    if (!stream)
        return errno == EACCES ? "permission denied" : "it cannot be read";
    if (fs::file_size(native, error) == 0 && !error)
        return "it is empty";
    return "it cannot be read";
}
