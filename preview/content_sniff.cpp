// Magic numbers, byte-order marks and a text heuristic.
#include "preview/content_sniff.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "preview/image_header.h"

namespace preview {

namespace {

std::string lower_extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Length of the UTF-8 sequence at `i`: 0 when invalid, -1 when cut off by the end of `bytes`.
int utf8_sequence(bytes_view bytes, std::size_t i)
{
    const unsigned char lead = bytes[i];
    int length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    std::uint32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (i + static_cast<std::size_t>(k) >= bytes.size())
            return -1;
        const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool control_byte(unsigned char b)
{
    // Tab, line feed, form feed, carriage return and escape turn up in text files.
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r' && b != 0x1B) ||
           b == 0x7F;
}

// Plain text: no NUL, few control bytes. Valid UTF-8 reads as UTF-8, anything else as
// Windows-1252, the single-byte encoding that names fall back to as well.
std::optional<text_encoding> looks_like_text(bytes_view bytes)
{
    std::size_t controls = 0;
    bool utf8 = true;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = bytes[i];
        if (b == 0)
            return std::nullopt;
        if (control_byte(b))
            ++controls;
        if (utf8 && b >= 0x80) {
            const int length = utf8_sequence(bytes, i);
            if (length > 0) {
                i += static_cast<std::size_t>(length);
                continue;
            }
            if (length == 0)
                utf8 = false;
            else
                break; // cut at the end of what was read
        }
        ++i;
    }
    // One control byte in a hundred is already more than any text file has.
    if (controls * 100 > bytes.size())
        return std::nullopt;
    return utf8 ? text_encoding::utf8 : text_encoding::windows1252;
}

// UTF-16 without a byte-order mark, as some string tables are kept: mostly Latin text, so one
// byte of nearly every unit is zero, always on the same side.
std::optional<text_encoding> looks_like_bomless_utf16(bytes_view bytes)
{
    const std::size_t units = std::min<std::size_t>(bytes.size(), 4096) / 2;
    if (units < 4)
        return std::nullopt;
    std::size_t zero_high_le = 0, zero_high_be = 0;
    for (std::size_t u = 0; u < units; ++u) {
        const unsigned char lo = bytes[2 * u], hi = bytes[2 * u + 1];
        if (hi == 0 && lo != 0 && !control_byte(lo))
            ++zero_high_le;
        if (lo == 0 && hi != 0 && !control_byte(hi))
            ++zero_high_be;
    }
    if (zero_high_le * 10 >= units * 9)
        return text_encoding::utf16le;
    if (zero_high_be * 10 >= units * 9)
        return text_encoding::utf16be;
    return std::nullopt;
}

} // namespace

content_type sniff_content(bytes_view bytes, std::string_view name)
{
    if (starts_with(bytes, {'D', 'D', 'S', ' '}))
        return {content_kind::texture, text_encoding::utf8, "DDS"};
    if (const char* format = image_format_of(bytes, lower_extension(name) == "tga"))
        return {content_kind::image, text_encoding::utf8, format};

    if (starts_with(bytes, {0xEF, 0xBB, 0xBF}))
        return {content_kind::text, text_encoding::utf8, ""};
    if (starts_with(bytes, {0xFF, 0xFE}))
        return {content_kind::text, text_encoding::utf16le, ""};
    if (starts_with(bytes, {0xFE, 0xFF}))
        return {content_kind::text, text_encoding::utf16be, ""};
    if (const auto encoding = looks_like_text(bytes))
        return {content_kind::text, *encoding, ""};
    if (const auto encoding = looks_like_bomless_utf16(bytes))
        return {content_kind::text, *encoding, ""};
    return {};
}

} // namespace preview
