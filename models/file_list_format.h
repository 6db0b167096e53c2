// Texts and orderings of the file list's columns that need no window: sizes, blocks and names.
#pragma once

#include <cstdint>
#include <string>

#include "io/range.h"

// Decimal digits grouped by three with a space ("1 234 567"), whatever the locale.
std::string format_size(std::uint64_t value);

// Two upper-case hexadecimal digits per byte, no separators.
std::string format_hex(range<const unsigned char*> bytes);

// Byte order with each byte taken as signed, so names beginning with 0x80..0xFF come first;
// a prefix orders before the longer name. Negative, zero or positive.
int compare_names(range<const char*> a, range<const char*> b);
