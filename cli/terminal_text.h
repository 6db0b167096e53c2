// Text from an archive made safe to print: names are hostile bytes, and a terminal obeys the
// control sequences hidden in them.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) with every control character written out as an escape: C0 controls and DEL as
// \xNN, C1 controls (U+0080..U+009F) as \u00NN. Everything else, including a backslash and
// bytes that are not valid UTF-8, is kept as it is.
std::string printable(std::string_view text);
