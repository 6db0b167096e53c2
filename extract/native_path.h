// How the platform cuts a path into names: which characters separate them, and how long the root
// is that a path may start with. Paths are UTF-8 text on every platform.
#pragma once

#include <cstddef>
#include <string_view>

// '/' on POSIX; '/' and '\' on Windows.
bool is_path_separator(char c);

// The bytes at the start of `path` that name where it is anchored rather than a directory in it:
// "/" on POSIX; "C:\", "C:", "\" or "\\server\share\" on Windows. 0 for a relative path.
std::size_t path_root_length(std::string_view path);

// The longest path, in bytes, that the system takes for a file it is to create: a longer one is
// refused ("File name too long") before any of a run is planned.
std::size_t longest_output_path();
