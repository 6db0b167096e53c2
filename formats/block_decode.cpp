// BC1 and BC3 blocks, the one-channel format, and the walk over a surface's blocks that clips
// edge blocks to the picture.
#include "formats/block_decode.h"

#include <algorithm>
#include <cstring>

#include "formats/format_error.h"

namespace formats {

namespace {

// Low byte first whatever the host's order: bytes 0x34, 0x12 give 0x1234. Nothing is checked, so
// both bytes must exist.
unsigned u16_at(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

struct rgb {
    unsigned r, g, b;
};

// 5:6:5 widened by repeating the top bits below.
rgb expand_565(unsigned c)
{
    // Full scale has to reach 255: red 31 gives 248 | 7 = 255, where a plain shift would stop at
    // 248, and 0 stays 0.
    const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// The colour half of a BC1 or BC3 block. Interpolated entries truncate: of the roundings in use,
// only truncation reproduced reference decodes exactly.
void decode_colour_block(const unsigned char* block, unsigned char* rgba, bool four_colour_only,
                         bool one_bit_alpha)
{
    const unsigned c0 = u16_at(block), c1 = u16_at(block + 2);
    const rgb e0 = expand_565(c0), e1 = expand_565(c1);
    unsigned char palette[4][4];
    auto set = [&](int i, unsigned r, unsigned g, unsigned b, unsigned a) {
        palette[i][0] = static_cast<unsigned char>(r);
        palette[i][1] = static_cast<unsigned char>(g);
        palette[i][2] = static_cast<unsigned char>(b);
        palette[i][3] = static_cast<unsigned char>(a);
    };
    set(0, e0.r, e0.g, e0.b, 255);
    set(1, e1.r, e1.g, e1.b, 255);
    // For BC1 the order of the raw 16-bit endpoints selects the mode, and equal endpoints fall to
    // the three-colour one; BC3 forces four colours whatever the order. With reds 255 and 0 the
    // four-colour entries are 170 and 85, the three-colour midpoint 127.
    if (four_colour_only || c0 > c1) {
        set(2, (2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, 255);
        set(3, (e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, 255);
    } else {
        set(2, (e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 255);
        set(3, 0, 0, 0, one_bit_alpha ? 0 : 255);
    }
    const std::uint32_t indices = std::uint32_t(u16_at(block + 4)) |
                                  std::uint32_t(u16_at(block + 6)) << 16;
    for (unsigned t = 0; t < 16; ++t)
        std::memcpy(rgba + 4 * t, palette[(indices >> (2 * t)) & 3], 4);
}

// Rounds up, since a partly covered block is stored whole: 5 texels take 2 blocks, 4 take 1, and 0
// take none.
std::uint64_t blocks_across(std::uint64_t side) { return (side + 3) / 4; }

} // namespace

void decode_bc1_block(const unsigned char* block, unsigned char* rgba, bool one_bit_alpha)
{
    decode_colour_block(block, rgba, false, one_bit_alpha);
}

void decode_bc3_block(const unsigned char* block, unsigned char* rgba)
{
    // The colour half is the second one. It writes 255 into every alpha byte, so it has to run
    // before the alpha loop below.
    decode_colour_block(block + 8, rgba, true, false);
    const unsigned a0 = block[0], a1 = block[1];
    unsigned alpha[8] = {a0, a1};
    // The order of the two alphas picks the ramp. With 255 and 0, six steps follow, the first 6 *
    // 255 / 7 = 218.
    if (a0 > a1) {
        for (unsigned i = 1; i <= 6; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        // Equal alphas come here too. Four steps leave two entries for exact 0 and 255; from 0 to
        // 255 the first step is 51.
        for (unsigned i = 1; i <= 4; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // All 48 index bits go into one integer, low byte first, because a 3-bit index can straddle
    // two bytes: texel 2 uses bits 6 to 8.
    std::uint64_t indices = 0;
    for (int i = 5; i >= 0; --i)
        indices = indices << 8 | block[2 + i];
    for (unsigned t = 0; t < 16; ++t)
        rgba[4 * t + 3] = static_cast<unsigned char>(alpha[(indices >> (3 * t)) & 7]);
}

std::uint64_t surface_bytes(texel_codec codec, std::uint64_t width, std::uint64_t height)
{
    switch (codec) {
    case texel_codec::bc1_opaque:
    case texel_codec::bc1_alpha:
        return blocks_across(width) * blocks_across(height) * 8;
    case texel_codec::bc3:
    case texel_codec::bc7:
        return blocks_across(width) * blocks_across(height) * 16;
    case texel_codec::r8:
        return width * height;
    }
    return 0;
}

std::vector<unsigned char> decode_surface(texel_codec codec, std::span<const unsigned char> texels,
                                          std::uint32_t width, std::uint32_t height)
{
    // Checked before allocating, so short input throws without the buffer being built;
    // decode_surface_into checks again for its direct callers.
    if (texels.size() < surface_bytes(codec, width, height))
        throw format_error("texture texels are cut short");
    std::vector<unsigned char> rgba(std::size_t{width} * height * 4);
    decode_surface_into(codec, texels, width, height, rgba.data());
    return rgba;
}

void decode_surface_into(texel_codec codec, std::span<const unsigned char> texels,
                         std::uint32_t width, std::uint32_t height, unsigned char* rgba)
{
    if (texels.size() < surface_bytes(codec, width, height))
        throw format_error("texture texels are cut short");
    const std::size_t w = width, h = height;
    if (codec == texel_codec::r8) {
        for (std::size_t i = 0; i < w * h; ++i) {
            unsigned char* p = rgba + 4 * i;
            p[0] = p[1] = p[2] = texels[i];
            p[3] = 255;
        }
        return;
    }

    const std::size_t block_size = codec == texel_codec::bc1_opaque ||
                                           codec == texel_codec::bc1_alpha
                                       ? 8
                                       : 16;
    const std::size_t across = static_cast<std::size_t>(blocks_across(w));
    const std::size_t down = static_cast<std::size_t>(blocks_across(h));
    const std::size_t stride = w * 4;
    unsigned char block_rgba[64];
    const unsigned char* block = texels.data();
    for (std::size_t by = 0; by < down; ++by) {
        // Never zero and never wrapped, because by stays below down: a height of 6 gives 4 rows,
        // then 2.
        const std::size_t rows = std::min<std::size_t>(4, h - 4 * by);
        // The block pointer moves in the loop header so that the continue below advances it as
        // well.
        for (std::size_t bx = 0; bx < across; ++bx, block += block_size) {
            const std::size_t columns = std::min<std::size_t>(4, w - 4 * bx);
            unsigned char* const at = rgba + (4 * by * w + 4 * bx) * 4;
            // Whole BC7 blocks, most of a picture, go straight to their place.
            if (codec == texel_codec::bc7 && rows == 4 && columns == 4) {
                // Writes four full rows of 16 bytes, so a clipped block here would spill into the
                // next row or past the buffer.
                decode_bc7_rows(block, at, stride);
                continue;
            }
            // The default case is BC7 edge blocks, as r8 has already returned.
            switch (codec) {
            case texel_codec::bc1_opaque: decode_bc1_block(block, block_rgba, false); break;
            case texel_codec::bc1_alpha: decode_bc1_block(block, block_rgba, true); break;
            case texel_codec::bc3: decode_bc3_block(block, block_rgba); break;
            default: decode_bc7_block(block, block_rgba); break;
            }
            for (std::size_t y = 0; y < rows; ++y)
                std::memcpy(at + y * stride, block_rgba + 16 * y, columns * 4);
        }
    }
}

} // namespace formats
