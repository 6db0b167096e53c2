// Paths as Windows takes them: UTF-16, absolute, and past the 260-character limit.
#pragma once

#include <string>
#include <string_view>

// `utf8` as the wide path to hand to the system: a relative path is made absolute against the
// current directory, '/' becomes '\', and the "\\?\" prefix (or "\\?\UNC\" for a share) lifts
// the length limit. An empty path stays empty.
std::wstring windows_path(std::string_view utf8);

// A wide string the system gave, as UTF-8.
std::string utf8_from_wide(std::wstring_view wide);
