#include "cli/terminal_text.h"

#include <cstdio>

namespace {

// The UTF-8 form E2 80 xx or E2 81 xx of a character that turns the text around it (the
// bidirectional embeddings, overrides and isolates) or breaks its line (the line and paragraph
// separators): a name holding one could make a listing read as something else.
bool reorders_or_breaks(unsigned char second, unsigned char third)
{
    return (second == 0x80 && third >= 0xA8 && third <= 0xAE) || // U+2028..U+202E
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);   // U+2066..U+2069
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    char escape[8];
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (byte(i) < 0x20 || byte(i) == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte(i));
            out += escape;
        } else if (byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) >= 0x80 &&
                   byte(i + 1) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04X", byte(i + 1));
            out += escape;
            ++i;
        } else if (byte(i) == 0xE2 && i + 2 < text.size() &&
                   reorders_or_breaks(byte(i + 1), byte(i + 2))) {
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          0x2000u | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu));
            out += escape;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
