// TGA, read by us: no maintained library decodes it, and the toolkit's reader is what failed.
// Colour-map indexes are checked against the map that was read, and run-length packets stop at
// the image's last pixel.
#include <algorithm>
#include <array>

#include "decoder/decode_image.h"

namespace image_decode {

namespace {

using preview::byte_cursor;

// Decodes a TGA file front to back through one cursor: header, id field, optional colour map, then
// pixels. decode_tga fills the layout from the header and refuses unsupported combinations of
// type, depth and map before it allocates the image. read_pixel then turns stored pixels into RGBA
// by that layout, sharing read_colour with the map entries. A running pixel count, not the file's
// length, ends the loop and fixes where each colour lands.
struct tga_layout {
    unsigned type = 0;         // 1 mapped, 2 true colour, 3 grey; 9, 10, 11 the same with RLE
    unsigned depth = 0;        // bits per stored pixel
    unsigned alpha_bits = 0;   // from the descriptor
    bool top_down = false;
    bool right_to_left = false;
    std::uint32_t map_first = 0;
    std::vector<std::array<unsigned char, 4>> map; // RGBA
};

// A 15- or 16-bit pixel: five bits each of red, green and blue, and an attribute bit that is
// alpha only when the descriptor says the image has some.
std::array<unsigned char, 4> from_16(std::uint32_t v, bool alpha)
{
    // Scales 0..31 to 0..255, rounding down: 31 gives 255, 16 gives 131.
    const auto five = [](std::uint32_t c) { return static_cast<unsigned char>(c * 255 / 31); };
    return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31),
            static_cast<unsigned char>(!alpha || (v & 0x8000) ? 255 : 0)};
}

// One stored colour of `bits` bits, as true-colour pixels and colour-map entries store them.
std::array<unsigned char, 4> read_colour(byte_cursor& in, unsigned bits, unsigned alpha_bits)
{
    switch (bits) {
    case 15:
    case 16:
        // A 15-bit colour also takes two bytes, but its top bit is never taken as alpha.
        return from_16(in.u16le(), bits == 16 && alpha_bits > 0);
    case 24: {
        // Stored blue first; separate declarators keep the reads in that order.
        const auto b = in.u8(), g = in.u8(), r = in.u8();
        return {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                static_cast<unsigned char>(b), 255};
    }
    case 32: {
        const auto b = in.u8(), g = in.u8(), r = in.u8(), a = in.u8();
        return {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                static_cast<unsigned char>(b),
                static_cast<unsigned char>(alpha_bits > 0 ? a : 255)};
    }
    default:
        throw damaged_image();
    }
}

std::array<unsigned char, 4> read_pixel(byte_cursor& in, const tga_layout& layout)
{
    // Drops the RLE bit, so 9, 10 and 11 read their pixels as 1, 2 and 3 do.
    switch (layout.type & 7) {
    case 1: {
        const std::uint32_t index = layout.depth == 8 ? in.u8() : in.u16le();
        // Tested before the index is used, since a failed read gives no real index.
        if (in.failed())
            throw damaged_image();
        // The first test keeps the subtraction from wrapping below zero. With map_first 16 and 4
        // entries, index 18 picks entry 2, while 15 and 20 are refused.
        if (index < layout.map_first || index - layout.map_first >= layout.map.size())
            throw damaged_image();
        return layout.map[index - layout.map_first];
    }
    case 3: {
        const auto grey = static_cast<unsigned char>(in.u8());
        const auto alpha = static_cast<unsigned char>(layout.depth == 16 ? in.u8() : 255);
        return {grey, grey, grey, alpha};
    }
    default:
        return read_colour(in, layout.depth, layout.alpha_bits);
    }
}

} // namespace

decoded_image decode_tga(bytes_view bytes)
{
    byte_cursor in(bytes);
    const std::uint32_t id_length = in.u8(), map_type = in.u8();
    tga_layout layout;
    layout.type = in.u8();
    layout.map_first = in.u16le();
    const std::uint32_t map_length = in.u16le(), map_bits = in.u8();
    in.skip(4); // origin
    const std::uint32_t width = in.u16le(), height = in.u16le();
    layout.depth = in.u8();
    const std::uint32_t descriptor = in.u8();
    layout.alpha_bits = descriptor & 15;
    layout.right_to_left = descriptor & 0x10;
    layout.top_down = descriptor & 0x20;
    // The id field sits between the header and the colour map, so it must be passed even though
    // its content is unused.
    in.skip(id_length);
    if (in.failed() || map_type > 1)
        throw damaged_image();

    const unsigned kind = layout.type & ~8u;
    const bool depth_ok = (kind == 1 && (layout.depth == 8 || layout.depth == 16)) ||
                          (kind == 2 && (layout.depth == 15 || layout.depth == 16 ||
                                         layout.depth == 24 || layout.depth == 32)) ||
                          (kind == 3 && (layout.depth == 8 || layout.depth == 16));
    const bool known_type = layout.type == kind || layout.type == kind + 8;
    // A map must be present exactly when the pixels are indexes; a true-colour or grey image
    // carrying one is refused.
    if (!known_type || !depth_ok || (kind == 1) != (map_type == 1))
        throw damaged_image();
    if (map_type == 1) {
        // The length is a 16-bit field, so this reserves at most 65535 entries.
        layout.map.reserve(map_length);
        for (std::uint32_t i = 0; i < map_length; ++i)
            layout.map.push_back(read_colour(in, map_bits, layout.alpha_bits));
        if (in.failed())
            throw damaged_image();
    }

    decoded_image image = allocate_image(width, height);
    const std::size_t count = std::size_t{width} * height;
    const bool rle = layout.type & 8;
    std::size_t done = 0;
    // Turns the running count into a position, flipping rows or columns as the descriptor asks. In
    // a bottom-up image 4 wide and 3 high, pixel 1 goes to y 2, x 1, byte 36.
    const auto place = [&](const std::array<unsigned char, 4>& colour) {
        const std::size_t row = done / width, column = done % width;
        const std::size_t y = layout.top_down ? row : height - 1 - row;
        const std::size_t x = layout.right_to_left ? width - 1 - column : column;
        std::copy(colour.begin(), colour.end(), &image.pixels.at((y * width + x) * 4));
        ++done;
    };
    while (done < count) {
        // Without RLE both stay 1, so each pass reads and places one pixel. Packet 0x82 reads one
        // colour and places it 3 times; 0x02 reads 3 colours and places each once.
        std::uint32_t repeat = 1, literal = 1;
        if (rle) {
            const std::uint32_t packet = in.u8();
            const std::uint32_t length = (packet & 0x7F) + 1;
            (packet & 0x80 ? repeat : literal) = length;
        }
        for (std::uint32_t i = 0; i < literal && done < count; ++i) {
            const auto colour = read_pixel(in, layout);
            for (std::uint32_t j = 0; j < repeat && done < count; ++j)
                place(colour);
        }
        // Checked once per packet, so at most 128 pixels are placed after a failed read before the
        // image is refused.
        if (in.failed())
            throw damaged_image();
    }
    return image;
}

} // namespace image_decode
