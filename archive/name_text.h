// Turning the 8-bit names stored in archives into text for the screen and for disk paths.
#pragma once

#include <string>
#include <string_view>

#include "io/range.h"

// Decodes with the current locale's multibyte conversion; where that fails, as it does for
// bytes such as 0xE9 under a UTF-8 or the C locale, decodes each byte as Windows-1252, so a
// non-empty stored name never shows (or is written) empty.
std::wstring name_text(std::string_view bytes);
inline std::wstring name_text(range<const char*> bytes)
{
    return name_text(std::string_view(bytes.begin, bytes.length()));
}

// The character that the byte `b` stands for in Windows-1252, the fallback of name_text; the
// five bytes that encoding leaves unassigned keep their C1 control code points.
char32_t windows1252_char(unsigned char b);

// UTF-8, the encoding of file names on the platform's file systems.
std::string native_path_text(std::wstring_view text);

// Appends the UTF-8 form of `c`; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, char32_t c);

// UTF-8 text of UTF-16LE code units, up to the first NUL unit; an unpaired surrogate or an odd
// last byte becomes U+FFFD.
std::string utf16le_text(range<const unsigned char*> bytes);
