// Fuzz target: telling content apart, decoding it as text, and reading image headers, on
// arbitrary bytes. The first input byte picks the name, the rest is the content.
#include <cstdint>
#include <cstdlib>

#include "preview/content_sniff.h"
#include "preview/hex_lines.h"
#include "preview/image_header.h"
#include "preview/text_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"a.txt", "a.tga", "a.dds", "a"};
    const char* name = names[data[0] % 4];
    const preview::bytes_view bytes(data + 1, size - 1);

    const preview::content_type type = preview::sniff_content(bytes, name);
    for (auto encoding : {preview::text_encoding::utf8, preview::text_encoding::windows1252,
                          preview::text_encoding::utf16le, preview::text_encoding::utf16be}) {
        const std::string text = preview::decode_text(bytes, encoding);
        // Every byte gives at most one character of at most four bytes (three for U+FFFD).
        if (text.size() > 4 * bytes.size())
            std::abort();
    }
    if (type.kind == preview::content_kind::image) {
        if (const auto found = preview::image_dimensions(bytes, type.format))
            preview::image_size_refusal(*found);
    }
    for (const char* format : {"PNG", "JPEG", "GIF", "BMP", "TIFF", "TGA"})
        preview::image_dimensions(bytes, format);
    if (preview::hex_lines(bytes.first(std::min<std::size_t>(bytes.size(), 4096)), 0).empty() !=
        bytes.empty())
        std::abort();
    return 0;
}
