// Paths as Windows takes them: UTF-16, absolute, and past the 260-character limit.
#pragma once

#include <string>
#include <string_view>

// `utf8` as UTF-16; false (and `wide` unusable) when it is not UTF-8.
bool wide_from_utf8(std::string_view utf8, std::wstring& wide);

// A path as the user wrote it (relative or absolute, either slash, a drive or a share) made
// absolute in the "\\?\" form (or "\\?\UNC\" for a share), where no name is stripped of
// trailing dots or spaces and no length limit but the system's applies. Empty when it is empty,
// not UTF-8, or cannot be made absolute.
std::wstring windows_path(std::string_view utf8);

// A wide string the system gave, as UTF-8.
std::string utf8_from_wide(std::wstring_view wide);
