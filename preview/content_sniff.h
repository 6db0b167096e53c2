// Deciding what an entry's bytes are: an image, a texture, text in some encoding, or neither.
#pragma once

#include <string_view>

#include "preview/byte_cursor.h"

namespace preview {

enum class content_kind { text, image, texture, binary };
enum class text_encoding { utf8, windows1252, utf16le, utf16be };

struct content_type {
    content_kind kind = content_kind::binary;
    text_encoding encoding = text_encoding::utf8; // for text
    const char* format = "";                      // for images: "PNG", "JPEG", "GIF", ...
};

// Looks at the bytes first (magic numbers, a byte-order mark, what text looks like); the name's
// extension only settles what the bytes leave open (a TGA image has no magic number). `bytes` may
// be the start of a longer file: a character cut at the end does not make text binary.
content_type sniff_content(bytes_view bytes, std::string_view name);

} // namespace preview
