// UTF-8 validation, Windows-1252 and UTF-16 decoding into UTF-8.
#include "preview/text_decode.h"

#include "archive/name_text.h"

namespace preview {

namespace {

// Turns bytes of a known encoding into UTF-8 that a text control can show. decode_text picks the
// decoder, and all output goes through append_shown, which makes NUL visible. The UTF-8 and UTF-16
// decoders skip a leading byte-order mark, write this character for a malformed sequence and carry
// on, so one bad byte does not cost the rest of the text.
constexpr char32_t replacement = 0xFFFD;

// A NUL would end the text in the control that shows it; its visible symbol stands in.
void append_shown(std::string& out, char32_t c)
{
    append_utf8(out, c == 0 ? char32_t{0x2400} : c);
}

void decode_utf8(bytes_view bytes, std::string& out)
{
    std::size_t i = 0;
    if (starts_with(bytes, {0xEF, 0xBB, 0xBF}))
        i = 3;
    while (i < bytes.size()) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            append_shown(out, lead);
            ++i;
            continue;
        }
        // The lead byte gives the length: 0xE2 means 3, while 0x80 to 0xBF give 0, being
        // continuation bytes without a lead.
        int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 lie beyond U+10FFFF.
        if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1) {
            append_shown(out, replacement);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(length) > bytes.size()) {
            // Cut at the end of what was read, or malformed: only the latter shows.
            bool cut = true;
            // A final E2 82 is a cut character and is dropped; a final E2 41 gives U+FFFD and then
            // "A".
            for (std::size_t k = i + 1; k < bytes.size(); ++k)
                cut = cut && (bytes[k] & 0xC0) == 0x80;
            if (!cut)
                append_shown(out, replacement);
            if (cut)
                return;
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: E2 82 AC starts with 2, then becomes 0x82 and
        // finally 0x20AC.
        char32_t code = lead & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
            ok = ok && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, to reject overlong forms: E0 80 80 yields 0, below 0x800.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || code < smallest[length]) {
            append_shown(out, replacement);
            // Skips the lead alone, so a valid character right after it survives.
            ++i;
            continue;
        }
        append_shown(out, code);
        i += static_cast<std::size_t>(length);
    }
}

void decode_utf16(bytes_view bytes, bool big_endian, std::string& out)
{
    const auto unit_at = [&](std::size_t i) -> char32_t {
        return big_endian ? char32_t(bytes[i] << 8 | bytes[i + 1])
                          : char32_t(bytes[i + 1] << 8 | bytes[i]);
    };
    std::size_t i = 0;
    if (bytes.size() >= 2 && unit_at(0) == 0xFEFF)
        i = 2;
    while (i + 1 < bytes.size()) {
        const char32_t unit = unit_at(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= bytes.size())
                return; // the pair's second half lies beyond what was read
            const char32_t low = unit_at(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
                append_shown(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
            // The unit after the lone high surrogate is not consumed; the next round reads it by
            // itself.
            append_shown(out, replacement);
            continue;
        }
        append_shown(out, unit); // a lone low surrogate becomes U+FFFD there
    }
}

} // namespace

std::string decode_text(bytes_view bytes, text_encoding encoding)
{
    std::string out;
    // An eighth extra leaves room for some multi-byte characters; longer output just reallocates.
    out.reserve(bytes.size() + bytes.size() / 8);
    switch (encoding) {
    case text_encoding::utf8:
        decode_utf8(bytes, out);
        break;
    case text_encoding::windows1252:
        for (unsigned char b : bytes)
            append_shown(out, windows1252_char(b));
        break;
    case text_encoding::utf16le:
        decode_utf16(bytes, false, out);
        break;
    case text_encoding::utf16be:
        decode_utf16(bytes, true, out);
        break;
    }
    return out;
}

const char* encoding_name(text_encoding encoding)
{
    switch (encoding) {
    case text_encoding::utf8:
        return "UTF-8";
    case text_encoding::windows1252:
        return "Windows-1252";
    case text_encoding::utf16le:
        return "UTF-16LE";
    case text_encoding::utf16be:
        return "UTF-16BE";
    }
    return "";
}

} // namespace preview
