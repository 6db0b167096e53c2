// UTF-8 and UTF-16 converted into each other without the process locale: paths are UTF-8 inside
// the program and UTF-16 where Windows takes them.
#pragma once

#include <string>
#include <string_view>

// Malformed UTF-8 (and UTF-8 of surrogates) becomes U+FFFD, one per bad byte.
std::u16string utf16_from_utf8(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view utf16);
