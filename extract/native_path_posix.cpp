// POSIX paths: one separator, one root.
#include "extract/native_path.h"

#include <climits>

bool is_path_separator(char c) { return c == '/'; }

std::size_t path_root_length(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::size_t longest_output_path()
{
    return PATH_MAX - 1; // and its terminating NUL
}
