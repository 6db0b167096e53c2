// BMP, read by us: no maintained library decodes it, and the toolkit's reader is what failed.
// Every read goes through a bounds-checked cursor, every pixel lands through a checked index, and
// a run that would leave its row or the image makes the image damaged.
#include <bit>

#include "decoder/decode_image.h"

namespace image_decode {

namespace {

using preview::byte_cursor;

// Compression values as stored in the header; read_layout accepts only these, each with its own
// bit depths.
enum : std::uint32_t {
    bi_rgb = 0,
    bi_rle8 = 1,
    bi_rle4 = 2,
    bi_bitfields = 3,
    bi_alpha_bitfields = 6,
};

// The defaults make opaque black, which palette_colour returns for an index outside the palette.
struct rgba {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

// One channel of a bit-field pixel: where it sits and how wide it is, scaled to 0..255.
struct channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t top = 0; // the largest value the field holds

    explicit channel(std::uint32_t m = 0) : mask(m)
    {
        // A zero mask leaves shift and top at 0: countr_zero would give 32, and shifting a 32-bit
        // value that far is undefined. For mask 0x03E0 the shift is 5 and top is 31.
        if (mask != 0) {
            shift = static_cast<unsigned>(std::countr_zero(mask));
            top = mask >> shift;
        }
    }
    unsigned char of(std::uint32_t pixel) const
    {
        if (top == 0)
            return 0;
        // The product is formed in 64 bits because a wide mask times 255 overflows 32. With a top
        // of 31, a field of 31 gives 255 and a field of 16 gives 4080 / 31 = 131, rounded down.
        return static_cast<unsigned char>(std::uint64_t((pixel & mask) >> shift) * 255 / top);
    }
};

// What read_layout found, already checked for a depth and compression that belong together. The
// defaults matter for the 12-byte header, which has no compression field and so stays bi_rgb.
struct bmp_layout {
    std::int64_t width = 0, height = 0;
    bool top_down = false;
    unsigned bits = 0;
    std::uint32_t compression = bi_rgb;
    channel red, green, blue, alpha;
    bool has_alpha_mask = false;
    std::vector<rgba> palette;
    std::size_t data_offset = 0;
};

// Walks the file header, the image header, any masks and the palette in file order, and returns
// only a combination that read_plain or read_rle can handle. Everything else ends in
// damaged_image. The size limits are not tested here but in allocate_image.
bmp_layout read_layout(bytes_view bytes)
{
    byte_cursor in(bytes);
    if (in.u8() != 'B' || in.u8() != 'M')
        throw damaged_image();
    in.skip(8);
    bmp_layout layout;
    layout.data_offset = in.u32le();
    const std::uint32_t header = in.u32le();
    unsigned palette_entry = 4;
    std::uint32_t colours_used = 0;
    if (header == 12) {
        // The 12-byte header holds unsigned 16-bit sizes, so it has no top-down form, and its
        // palette entries are three bytes instead of four.
        layout.width = in.u16le();
        layout.height = in.u16le();
        in.skip(2);
        layout.bits = in.u16le();
        palette_entry = 3;
    } else if (header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
               header == 124) {
        layout.width = static_cast<std::int32_t>(in.u32le());
        const auto height = static_cast<std::int32_t>(in.u32le());
        in.skip(2);
        layout.bits = in.u16le();
        layout.compression = in.u32le();
        in.skip(12);
        colours_used = in.u32le();
        in.skip(4);
        layout.top_down = height < 0;
        // A negative height means the rows are stored top down. It is widened before the sign is
        // turned, since the lowest 32-bit value has no positive counterpart in 32 bits.
        layout.height = height < 0 ? -std::int64_t{height} : height;
        // OS/2's 64-byte header gives 3 and 4 other meanings: only plain and RLE are read.
        if (header == 64 && layout.compression > bi_rle4)
            throw damaged_image();
        const bool bitfields =
            layout.compression == bi_bitfields || layout.compression == bi_alpha_bitfields;
        if (bitfields || header >= 52) {
            // Right after the 40 bytes: in the header from 52 bytes on, else appended to it.
            in.seek(14 + 40);
            layout.red = channel(in.u32le());
            layout.green = channel(in.u32le());
            layout.blue = channel(in.u32le());
            // Alpha has a mask of its own from the 56-byte header on, or when the compression asks
            // for it; with a plain 40-byte header and bi_bitfields, only three masks follow.
            const bool alpha_field = header >= 56 || layout.compression == bi_alpha_bitfields;
            if (alpha_field) {
                layout.alpha = channel(in.u32le());
                layout.has_alpha_mask = layout.alpha.mask != 0;
            }
            if (header == 40)
                in.seek(14 + 40 + (alpha_field ? 16 : 12));
            if (!bitfields) { // masks written but not in use
                layout.red = layout.green = layout.blue = layout.alpha = channel();
                layout.has_alpha_mask = false;
            }
        }
        // Longer headers carry fields that are not read here, so the cursor jumps to their end,
        // where the palette starts. The 40-byte case is already in place, past any appended masks.
        if (header != 40)
            in.seek(14 + header);
    } else {
        throw damaged_image();
    }
    if (in.failed() || layout.width <= 0 || layout.height <= 0)
        throw damaged_image();

    const bool indexed = layout.bits == 1 || layout.bits == 4 || layout.bits == 8;
    const bool rle = layout.compression == bi_rle8 || layout.compression == bi_rle4;
    const bool bitfields =
        layout.compression == bi_bitfields || layout.compression == bi_alpha_bitfields;
    // Pairs each compression with the depths its reader understands: read_plain would misread a
    // 24-bit pixel as a bit field, and read_rle relies on 8-bit or 4-bit indices.
    const bool fits = (layout.compression == bi_rgb &&
                       (indexed || layout.bits == 16 || layout.bits == 24 || layout.bits == 32)) ||
                      (layout.compression == bi_rle8 && layout.bits == 8) ||
                      (layout.compression == bi_rle4 && layout.bits == 4) ||
                      (bitfields && (layout.bits == 16 || layout.bits == 32));
    // RLE is refused when top down because read_rle counts its rows from the bottom and never
    // looks at top_down.
    if (!fits || (rle && layout.top_down))
        throw damaged_image();
    // Plain 16-bit pixels have no masks in the file, so the 5-5-5 ones are filled in here and
    // read_plain can treat them like bit fields: 0x7C00 comes out as pure red.
    if (layout.compression == bi_rgb && layout.bits == 16) {
        layout.red = channel(0x7C00);
        layout.green = channel(0x03E0);
        layout.blue = channel(0x001F);
    }
    if (indexed) {
        const std::uint32_t most = 1u << layout.bits;
        // Zero means a full palette, and a larger count than the depth can index is cut to it: at
        // 4 bits, 0 and 300 both give 16 entries, while 5 stays 5. This also bounds the allocation
        // to 256 entries.
        const std::uint32_t count = colours_used == 0 || colours_used > most ? most : colours_used;
        layout.palette.resize(count);
        for (rgba& entry : layout.palette) {
            entry.b = static_cast<unsigned char>(in.u8());
            entry.g = static_cast<unsigned char>(in.u8());
            entry.r = static_cast<unsigned char>(in.u8());
            // The fourth byte is padding, not alpha; the entry keeps its default alpha of 255.
            if (palette_entry == 4)
                in.skip(1);
        }
        if (in.failed())
            throw damaged_image();
    }
    return layout;
}

// Writes one pixel at a top-down position. The check covers the buffer as a whole, so an x past
// the width would land in the next row: callers must keep x inside the row themselves.
void put(decoded_image& image, std::size_t x, std::size_t y, rgba colour)
{
    unsigned char* out = &image.pixels.at((y * image.width + x) * 4);
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

rgba palette_colour(const bmp_layout& layout, std::uint32_t index)
{
    // An index beyond the palette shows black, as the palette's unwritten entries would.
    return index < layout.palette.size() ? layout.palette[index] : rgba{};
}

// Uncompressed pixels of every accepted depth, from a data block whose full size is checked before
// the first row.
void read_plain(bytes_view bytes, const bmp_layout& layout, decoded_image& image)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes, one of them padding.
    const std::uint64_t stride = (std::uint64_t(image.width) * layout.bits + 31) / 32 * 4;
    // The offset is tested first so that the subtraction after it cannot wrap around.
    if (layout.data_offset > bytes.size() ||
        stride * image.height > bytes.size() - layout.data_offset)
        throw damaged_image();
    bool any_alpha = false;
    for (std::size_t row = 0; row < image.height; ++row) {
        // In a bottom-up image of height 3, stored row 0 goes to y = 2.
        const std::size_t y = layout.top_down ? row : image.height - 1 - row;
        // A new cursor per row steps over the padding, and bits_left starts again at 0, so no
        // leftover bits of one row leak into the next.
        byte_cursor in(bytes, layout.data_offset + static_cast<std::size_t>(stride * row));
        unsigned bits_left = 0;
        std::uint32_t byte = 0;
        for (std::size_t x = 0; x < image.width; ++x) {
            rgba colour;
            if (layout.bits <= 8) {
                if (bits_left == 0) {
                    byte = in.u8();
                    bits_left = 8;
                }
                // Pixels are taken from the high bits down: at 4 bits, the byte 0xA3 gives index
                // 10 and then index 3.
                bits_left -= layout.bits;
                colour = palette_colour(layout, (byte >> bits_left) & ((1u << layout.bits) - 1));
            } else if (layout.bits == 24) {
                colour.b = static_cast<unsigned char>(in.u8());
                colour.g = static_cast<unsigned char>(in.u8());
                colour.r = static_cast<unsigned char>(in.u8());
            } else if (layout.bits == 32 && layout.compression == bi_rgb) {
                colour.b = static_cast<unsigned char>(in.u8());
                colour.g = static_cast<unsigned char>(in.u8());
                colour.r = static_cast<unsigned char>(in.u8());
                colour.a = static_cast<unsigned char>(in.u8());
                any_alpha = any_alpha || colour.a != 0;
            } else {
                // Bit-field pixels and plain 16-bit ones, the latter through the masks that
                // read_layout filled in.
                const std::uint32_t pixel = layout.bits == 16 ? in.u16le() : in.u32le();
                colour = {layout.red.of(pixel), layout.green.of(pixel), layout.blue.of(pixel),
                          layout.has_alpha_mask ? layout.alpha.of(pixel) : (unsigned char)255};
            }
            put(image, x, y, colour);
        }
        if (in.failed())
            throw damaged_image();
    }
    // The fourth byte of a plain 32-bit pixel is alpha only when some pixel uses it: most
    // writers leave it zero, which would make the whole picture invisible.
    if (layout.bits == 32 && layout.compression == bi_rgb && !any_alpha)
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
}

// RLE8 and RLE4: runs and literal spans that stay inside their row, moves that stay inside the
// image; pixels never written stay opaque black.
void read_rle(bytes_view bytes, const bmp_layout& layout, decoded_image& image)
{
    // allocate_image hands over zeros, alpha included, so opacity has to be set before the runs,
    // which cover only some of the pixels.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    const bool four = layout.compression == bi_rle4;
    byte_cursor in(bytes, layout.data_offset);
    std::size_t x = 0, row = 0; // row counts from the bottom
    // Takes row by reference, so it follows the loop. It may only be called while row is below the
    // height, or the subtraction would wrap.
    const auto pixel_at = [&](std::size_t at, std::uint32_t index) {
        put(image, at, image.height - 1 - row, palette_colour(layout, index));
    };
    // x never exceeds the width and row never exceeds the height, which keeps the subtractions in
    // the checks below from wrapping. Reaching the height ends the image even without an end
    // marker.
    while (row < image.height) {
        const std::uint32_t count = in.u8(), value = in.u8();
        if (in.failed())
            throw damaged_image();
        if (count > 0) {
            // Runs do not wrap into the next row: at width 10 and x = 8, a count of 3 is damage,
            // while 2 fills the row exactly.
            if (count > image.width - x)
                throw damaged_image();
            // In RLE4 the two halves of the byte alternate, so count 5 with value 0x12 draws 1, 2,
            // 1, 2, 1.
            for (std::uint32_t i = 0; i < count; ++i)
                pixel_at(x + i, four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            x += count;
        } else if (value == 0) { // end of row
            x = 0;
            ++row;
        } else if (value == 1) { // end of image
            break;
        } else if (value == 2) { // move right and up
            const std::uint32_t right = in.u8(), up = in.u8();
            if (in.failed() || right > image.width - x || up > image.height - row)
                throw damaged_image();
            x += right;
            row += up;
            // A move may reach the row past the top only at column 0, where it simply ends the
            // image.
            if (row == image.height && (right > 0 || x > 0))
                throw damaged_image();
        } else { // `value` literal pixels, padded to a 16-bit boundary
            if (value > image.width - x)
                throw damaged_image();
            // Five RLE4 pixels take 3 bytes and one of padding; four take 2 and none.
            const std::size_t length = four ? (value + 1) / 2 : value;
            const bytes_view literal = in.bytes(length);
            in.skip(length % 2);
            // Must come before the loop, which indexes the literal bytes directly.
            if (in.failed())
                throw damaged_image();
            for (std::uint32_t i = 0; i < value; ++i)
                pixel_at(x + i, four ? (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 15)
                                     : literal[i]);
            x += value;
        }
    }
}

} // namespace

// The layout comes first because it proves both sizes positive, which makes the unsigned casts
// sound; allocate_image then applies the limits before either reader touches a pixel.
decoded_image decode_bmp(bytes_view bytes)
{
    const bmp_layout layout = read_layout(bytes);
    decoded_image image = allocate_image(std::uint64_t(layout.width), std::uint64_t(layout.height));
    if (layout.compression == bi_rle8 || layout.compression == bi_rle4)
        read_rle(bytes, layout, image);
    else
        read_plain(bytes, layout, image);
    return image;
}

} // namespace image_decode
