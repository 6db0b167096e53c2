// Turning text bytes of a known encoding into UTF-8 for display.
#pragma once

#include <string>

#include "preview/byte_cursor.h"
#include "preview/content_sniff.h"

namespace preview {

// UTF-8 of `bytes` decoded as `encoding`, without a byte-order mark. Anything that does not decode
// (a malformed sequence, an unpaired surrogate, an odd last byte) becomes U+FFFD, and a NUL
// becomes U+2400 so that a text control does not end the text there. `bytes` may be the start
// of a longer text: a character cut at the end is dropped.
std::string decode_text(bytes_view bytes, text_encoding encoding);

// Names of the encodings as the preview shows them.
const char* encoding_name(text_encoding encoding);

} // namespace preview
