// Texts and orderings of the file list's columns that need no window: sizes, blocks and names.
#pragma once

#include <cstdint>
#include <string>

#include "archive/number_text.h"
#include "io/range.h"

// Two upper-case hexadecimal digits per byte, no separators.
std::string format_hex(range<const unsigned char*> bytes);

// The natural order of file managers: runs of digits compare by their value ("f2" before
// "f10"), letters ignoring ASCII case; otherwise bytes in order, each taken as signed, so names
// beginning with 0x80..0xFF come first, and a prefix orders before the longer name. Names equal
// so compare by their bytes as they are ("B" before "b", "1" before "01"): only the same name
// gives 0. Negative, zero or positive; linear in the names' length.
int compare_names(range<const char*> a, range<const char*> b);
