// Turning the 8-bit names stored in archives into text for the screen and for disk paths.
#pragma once

#include <string>
#include <string_view>

#include "io/range.h"

// UTF-8 when the bytes are strictly valid UTF-8, otherwise every byte as Windows-1252 (whose
// five unassigned bytes keep their C1 control code points): the same in every locale, never
// empty for a non-empty name, and always valid Unicode, so native_path_text keeps distinct
// names distinct. Within either reading distinct bytes give distinct text; a Windows-1252
// name and its own UTF-8 form ("caf\xE9" and "caf\xC3\xA9") read alike, as they should: where
// they meet they are treated as any two equal names are (side by side, the second is numbered).
std::wstring name_text(std::string_view bytes);
inline std::wstring name_text(range<const char*> bytes)
{
    return name_text(std::string_view(bytes.begin, bytes.length()));
}

// The character that the byte `b` stands for in Windows-1252, the fallback of name_text; the
// five bytes that encoding leaves unassigned keep their C1 control code points.
char32_t windows1252_char(unsigned char b);

// The lower-case form of `c` by Unicode's simple case mapping, the same in every locale (the
// process's own locale is "C" in both programs, which would lower only ASCII).
wchar_t lower_case(wchar_t c);

// UTF-8, the encoding of file names on the platform's file systems.
std::string native_path_text(std::wstring_view text);

// Appends the UTF-8 form of `c`; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, char32_t c);

// UTF-8 text of UTF-16LE code units, up to the first NUL unit; an unpaired surrogate or an odd
// last byte becomes U+FFFD.
std::string utf16le_text(range<const unsigned char*> bytes);
