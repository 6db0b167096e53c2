// Parsing DDS headers; the DXT formats' blocks are decoded as the older chunk-file textures' are.
#include "preview/dds_texture.h"

#include <bit>

#include "formats/dxt_surface.h"
#include "preview/image_header.h"

namespace preview {

namespace {

// Offsets into the file: the magic, the 124-byte header, the optional 20-byte extension.
constexpr std::size_t header_size_at = 4, height_at = 12, width_at = 16;
// Parsing reads the pixel format block relative to this offset: its own size at +0, flags at +4,
// the four-character code at +8, bits per pixel at +12 and four masks from +16, so the first mask
// lies at 92 and the last one ends at 108.
constexpr std::size_t pixel_format_at = 76;
constexpr std::size_t extension_at = 128;
constexpr std::uint32_t pf_alpha_pixels = 0x1, pf_fourcc = 0x4, pf_rgb = 0x40,
                        pf_luminance = 0x20000, pf_alpha_only = 0x2;

// Packs the characters lowest byte first, matching the little-endian read in field(): "DXT1" gives
// 0x31545844. The array of five counts the terminating NUL, so a literal of any other length does
// not compile.
constexpr std::uint32_t fourcc(const char (&code)[5])
{
    return std::uint32_t(static_cast<unsigned char>(code[0])) |
           std::uint32_t(static_cast<unsigned char>(code[1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(code[2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(code[3])) << 24;
}

std::string fourcc_text(std::uint32_t code)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((code >> (8 * i)) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return text;
}

// Being [[noreturn]] matters to the callers: the cases in parse_extension that call it have no
// break and would otherwise run on into the next case.
[[noreturn]] void unsupported(const std::string& format)
{
    throw dds_error("Textures in the format " + format + " cannot be previewed");
}

// Once parse_dds_header has seen 128 bytes, the fixed header fields cannot fail here; the read of
// the extension at 128 still can.
std::uint32_t field(bytes_view bytes, std::size_t offset)
{
    const auto value = read_le(bytes, offset, 4);
    if (!value)
        throw dds_error("The texture is damaged: its header is cut short");
    return *value;
}

void set_block_format(dds_header& header, dds_encoding encoding, const char* name)
{
    header.encoding = encoding;
    header.format = name;
}

// Four 8-bit channels; only where red and blue lie differs between the two orders.
void set_32_bit_format(dds_header& header, std::uint32_t red, std::uint32_t blue, const char* name)
{
    header.encoding = dds_encoding::masks;
    header.bits_per_pixel = 32;
    header.masks[0] = red, header.masks[1] = 0x0000FF00;
    header.masks[2] = blue, header.masks[3] = 0xFF000000;
    header.format = name;
}

// The extended header names its format by a DXGI number.
void parse_extension(bytes_view bytes, dds_header& header)
{
    // Reached only for the code "DX10". Just the format number is read; a file that ends inside
    // the rest of the extension passes here and is refused by decode_dds, whose data offset of 148
    // then lies past the end.
    const std::uint32_t dxgi = field(bytes, extension_at);
    header.data_offset = extension_at + 20;
    switch (dxgi) {
    // Both numbers of a pair share one layout and differ only in being linear or sRGB; the stored
    // values are decoded alike.
    case 71: case 72: set_block_format(header, dds_encoding::dxt1, "BC1 (DXT1)"); return;
    case 74: case 75: set_block_format(header, dds_encoding::dxt3, "BC2 (DXT3)"); return;
    case 77: case 78: set_block_format(header, dds_encoding::dxt5, "BC3 (DXT5)"); return;
    case 28: case 29: // R8G8B8A8
        set_32_bit_format(header, 0x000000FF, 0x00FF0000, "RGBA 32-bit");
        return;
    case 87: case 91: // B8G8R8A8
        set_32_bit_format(header, 0x00FF0000, 0x000000FF, "BGRA 32-bit");
        return;
    case 79: case 80: case 81: unsupported("BC4");
    case 82: case 83: case 84: unsupported("BC5");
    case 94: case 95: case 96: unsupported("BC6H");
    case 97: case 98: case 99: unsupported("BC7");
    default: unsupported("DXGI " + std::to_string(dxgi));
    }
}

void parse_masks(bytes_view bytes, std::uint32_t flags, dds_header& header)
{
    header.encoding = dds_encoding::masks;
    header.bits_per_pixel = field(bytes, pixel_format_at + 12);
    for (std::size_t i = 0; i < 4; ++i)
        header.masks[i] = field(bytes, pixel_format_at + 16 + 4 * i);
    const std::uint32_t bits = header.bits_per_pixel;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw dds_error("The texture is damaged: " + std::to_string(bits) + " bits per pixel");
    // Without an alpha flag the fourth mask is ignored whatever it holds, and a zero mask makes
    // decode_dds write 255, fully opaque.
    if (!(flags & pf_alpha_pixels) && !(flags & pf_alpha_only))
        header.masks[3] = 0;
    if (flags & pf_luminance) {
        // One mask for all three colours makes channel() return the same value for each, which is
        // grey. This is tested before alpha-only, so a file with both flags counts as luminance.
        header.masks[1] = header.masks[2] = header.masks[0];
        header.format = "Luminance " + std::to_string(bits) + "-bit";
    } else if (flags & pf_alpha_only) {
        header.masks[0] = header.masks[1] = header.masks[2] = 0;
        header.format = "Alpha " + std::to_string(bits) + "-bit";
    } else {
        header.format = std::string(header.masks[3] ? "RGBA " : "RGB ") + std::to_string(bits) +
                        "-bit";
    }
    // A mask wider than a pixel would read bits of the next one.
    const std::uint64_t pixel_mask = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    // Runs after the unused masks were zeroed, so stray values in those do not refuse a file. For
    // 16 bits the limit is 0xFFFF.
    for (std::uint32_t mask : header.masks)
        if (mask & ~pixel_mask)
            throw dds_error("The texture is damaged: a colour mask is wider than a pixel");
}

// A channel's value scaled from its mask's width to eight bits.
unsigned char channel(std::uint32_t pixel, std::uint32_t mask, unsigned char absent)
{
    // Must come before the shift: countr_zero(0) is 32, and shifting a 32-bit value by that is
    // undefined.
    if (mask == 0)
        return absent;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    // Adding half of max rounds to nearest. With mask 0xF800 the shift is 11 and max 31, so a
    // value of 16 gives (4080 + 15) / 31 = 132, and 31 gives 255. The product needs 64 bits
    // because a mask may be up to 32 bits wide.
    return static_cast<unsigned char>((std::uint64_t{value} * 255 + max / 2) / max);
}

} // namespace

dds_header parse_dds_header(bytes_view bytes)
{
    if (!starts_with(bytes, {'D', 'D', 'S', ' '}))
        throw dds_error("The texture is damaged: it does not begin as a DDS file");
    if (bytes.size() < extension_at)
        throw dds_error("The texture is damaged: its header is cut short");
    if (field(bytes, header_size_at) != 124 || field(bytes, pixel_format_at) != 32)
        throw dds_error("The texture is damaged: its header has the wrong size");

    dds_header header;
    header.width = field(bytes, width_at);
    header.height = field(bytes, height_at);
    if (header.width == 0 || header.height == 0)
        throw dds_error("The texture is damaged: it has no pixels");

    const std::uint32_t flags = field(bytes, pixel_format_at + 4);
    // A four-character code wins over the other flags; the masks are then not read from the file.
    if (flags & pf_fourcc) {
        const std::uint32_t code = field(bytes, pixel_format_at + 8);
        if (code == fourcc("DXT1"))
            set_block_format(header, dds_encoding::dxt1, "DXT1");
        else if (code == fourcc("DXT3"))
            set_block_format(header, dds_encoding::dxt3, "DXT3");
        else if (code == fourcc("DXT5"))
            set_block_format(header, dds_encoding::dxt5, "DXT5");
        else if (code == fourcc("DX10"))
            parse_extension(bytes, header);
        else
            unsupported(fourcc_text(code));
    } else if (flags & (pf_rgb | pf_luminance | pf_alpha_only)) {
        parse_masks(bytes, flags, header);
    } else {
        throw dds_error("The texture is damaged: its pixel format names no format");
    }
    // Checked before any caller can size a buffer from these dimensions; an unsupported format has
    // been reported by now.
    if (const char* refusal = image_size_refusal({header.width, header.height}))
        throw dds_error(refusal);
    return header;
}

std::uint64_t dds_surface_bytes(const dds_header& header)
{
    // Widened first so the products are formed in 64 bits. Blocks cover 4x4 pixels and partial
    // ones count whole: 5x5 in DXT1 is 2 * 2 * 8 = 32 bytes. Rows of masked pixels are taken as
    // unpadded.
    const std::uint64_t w = header.width, h = header.height;
    switch (header.encoding) {
    case dds_encoding::dxt1:
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case dds_encoding::dxt3:
    case dds_encoding::dxt5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case dds_encoding::masks:
        return w * h * (header.bits_per_pixel / 8);
    }
    return 0;
}

rgba_image decode_dds(bytes_view bytes, const dds_header& header)
{
    const std::uint64_t needed = dds_surface_bytes(header);
    // The offset is compared first so that the subtraction cannot wrap. Passing also proves that
    // `needed` fits size_t and that every read below stays inside `data`, before the pixels are
    // allocated.
    if (header.data_offset > bytes.size() || needed > bytes.size() - header.data_offset)
        throw dds_error("The texture is damaged: its pixels are cut short");
    const bytes_view data = bytes.subspan(header.data_offset, static_cast<std::size_t>(needed));

    rgba_image image;
    image.width = header.width;
    image.height = header.height;
    const std::size_t w = header.width, h = header.height;
    if (header.encoding == dds_encoding::masks) {
        image.pixels.resize(w * h * 4);
        const std::size_t step = header.bits_per_pixel / 8;
        for (std::size_t i = 0; i < w * h; ++i) {
            // Assembled lowest byte first, as the masks expect: the bytes 00 F8 become 0xF800.
            // Formats under 32 bits leave the upper bits zero.
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < step; ++b)
                pixel |= std::uint32_t{data[i * step + b]} << (8 * b);
            unsigned char* out = &image.pixels[i * 4];
            for (std::size_t c = 0; c < 4; ++c)
                out[c] = channel(pixel, header.masks[c], c == 3 ? 255 : 0);
        }
        return image;
    }

    // Masked formats have returned above, so whatever is neither DXT1 nor DXT3 is DXT5 here.
    const formats::dxt_kind kind = header.encoding == dds_encoding::dxt1   ? formats::dxt_kind::dxt1
                                   : header.encoding == dds_encoding::dxt3 ? formats::dxt_kind::dxt3
                                                                           : formats::dxt_kind::dxt5;
    image.pixels = formats::decode_dxt_surface(kind, data, header.width, header.height);
    return image;
}

} // namespace preview
