// Text from an archive made safe to print: names are hostile bytes, and a terminal obeys the
// control sequences hidden in them.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) with every control character written out as an escape: C0 controls and DEL as
// \xNN, C1 controls (U+0080..U+009F) as \u00NN, and the bidirectional controls and the line
// and paragraph separators (U+202A..U+202E, U+2066..U+2069, U+2028, U+2029) as \uNNNN.
// Everything else, including a backslash and bytes that are not valid UTF-8, is kept as it is.
std::string printable(std::string_view text);
