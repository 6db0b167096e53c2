// Formatting bytes as hex dump lines.
#include "preview/hex_lines.h"

namespace preview {

// Builds the whole dump in one string, walking each line's bytes twice, first for the hex column
// and then for the text. `first_offset` changes only the printed numbers; `bytes` is indexed from
// 0.
std::string hex_lines(bytes_view bytes, std::uint64_t first_offset)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Rounds up, so 17 bytes give (17 + 15) / 16 = 2 lines, and empty input gives none.
    const std::size_t lines = (bytes.size() + hex_bytes_per_line - 1) / hex_bytes_per_line;
    out.reserve(lines * 76);
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t start = line * hex_bytes_per_line;
        const std::uint64_t offset = first_offset + start;
        // Entries are below 4 GiB, so eight digits always do; wider offsets still print whole.
        const int width = offset > 0xFFFFFFFFu ? 16 : 8;
        // Highest digit first: eight digits start at shift 28. `shift` must stay signed, or the
        // loop would not end.
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            out.push_back(digits[(offset >> shift) & 0xF]);
        out += "  ";
        for (std::size_t i = 0; i < hex_bytes_per_line; ++i) {
            if (i == 8)
                out.push_back(' ');
            if (start + i < bytes.size()) {
                const unsigned char b = bytes[start + i];
                out.push_back(digits[b >> 4]);
                out.push_back(digits[b & 0xF]);
                out.push_back(' ');
            } else {
                // As wide as two digits and a space, so a short last line keeps its text column
                // aligned.
                out += "   ";
            }
        }
        out.push_back(' ');
        for (std::size_t i = start; i < bytes.size() && i < start + hex_bytes_per_line; ++i)
            out.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.');
        out.push_back('\n');
    }
    return out;
}

} // namespace preview
