// Whether a name taken from an archive may become one file or directory name on disk.
#pragma once

#include <string_view>

// False for names that would leave or reuse the directory they are joined to: empty, ".",
// "..", and anything holding '/', '\' or a NUL.
bool is_single_path_component(std::wstring_view name);
