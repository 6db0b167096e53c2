// Textures of every kind read from files made by the fixture writer: descriptions, every mip's
// pixels, each manifest layout, pieces raw and compressed, and the older kinds' row order.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "formats/format_error.h"
#include "formats/older_texture.h"
#include "formats/texture.h"
#include "testsupport/texture_writer.h"

namespace {

using chunk_test::byte_buffer;
using rgba = std::array<unsigned, 4>;

// Pixels lie row by row from the top, four bytes each. The index is worked out in size_t so that y
// * width cannot wrap at 32 bits where size_t is wider, and the bytes widen to unsigned so that a
// failed comparison prints numbers. Nothing checks x and y, so the caller must keep them inside
// the picture.
rgba pixel(const formats::texture_picture& picture, std::uint32_t x, std::uint32_t y)
{
    const unsigned char* p = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel of `picture` is `want`, and the picture has `width` x `height` pixels.
void expect_filled(const formats::texture_picture& picture, std::uint32_t width,
                   std::uint32_t height, rgba want)
{
    // These must be fatal and come before the loop, because pixel() indexes without a check and a
    // picture of another size could be read past its end. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    ASSERT_EQ(picture.rgba.size(), std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(picture, x, y), want) << "pixel " << x << ", " << y;
}

// Each side is rounded up to whole blocks of 4: 6 x 5 gives 2 * 2 = 4 blocks, and 1 x 1 still
// gives 1.
std::uint32_t blocks(std::uint32_t w, std::uint32_t h) { return (w + 3) / 4 * ((h + 3) / 4); }

// A BC7 texture whose level L is one colour, (2L + 1, 2L + 3, 2L + 5, 255) in 8 bits: a level
// decoded from another level's bytes shows in every pixel.
chunk_test::rrtex_spec bc7_levels(std::uint32_t width, std::uint32_t height, unsigned mips)
{
    chunk_test::rrtex_spec spec;
    spec.width = width;
    spec.height = height;
    for (unsigned level = 0; level < mips; ++level) {
        // A side stops at 1 while the other goes on halving: 16 x 8 gives 16 x 8, 8 x 4, 4 x 2, 2
        // x 1, 1 x 1. Without the max, level 4 would have a height of 8 >> 4 = 0 and so no blocks.
        const std::uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        const auto v = static_cast<std::uint8_t>(level);
        // The block takes 7-bit channel values, and v decodes to 2v + 1. Level 3 passes 3, 4, 5
        // and comes out as 7, 9, 11, while the alpha of 127 becomes 255.
        spec.levels.push_back(chunk_test::repeat_block(
            chunk_test::bc7_solid_block(v, std::uint8_t(v + 1), std::uint8_t(v + 2), 127),
            blocks(w, h)));
    }
    return spec;
}

// The decoded counterpart of the blocks bc7_levels writes; the two must change together. Level 3,
// for example, is {7, 9, 11, 255}.
rgba bc7_level_colour(unsigned level) { return {2 * level + 1, 2 * level + 3, 2 * level + 5, 255}; }

// The reader is handed only the file, so it has to work out from the bytes which layout was
// written. A wrong guess shows in the description or in the colour of some mip.
TEST(Rrtex, EveryMipOfEveryLayoutDecodesToItsOwnLevel)
{
    struct layout_case {
        const char* what;
        chunk_test::manifest_layout layout;
        std::int32_t extra_word;
    } cases[] = {
        {"current", chunk_test::manifest_layout::current, 1},
        {"described, one word more", chunk_test::manifest_layout::described, 1},
        {"described, two words more", chunk_test::manifest_layout::described, 2},
        {"before version 6, one word", chunk_test::manifest_layout::before_six, 1},
        {"before version 6, two words", chunk_test::manifest_layout::before_six, 2},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.what);
        // 16 x 8 halves five times to reach 1 x 1, so five mips are the full chain, including
        // levels smaller than a block.
        chunk_test::rrtex_spec spec = bc7_levels(16, 8, 5);
        spec.layout = c.layout;
        spec.extra_word = c.extra_word;
        const byte_buffer file = chunk_test::make_rrtex(spec);
        const formats::texture_description d = formats::describe_texture(file);
        EXPECT_EQ(d.kind, "texture");
        EXPECT_EQ(d.format, "BC7");
        EXPECT_EQ(d.width, 16u);
        EXPECT_EQ(d.height, 8u);
        EXPECT_EQ(d.mip_count, 5u);
        // Layers belong to team-colour textures; this kind must report none.
        EXPECT_TRUE(d.layers.empty());
        for (unsigned mip = 0; mip < 5; ++mip) {
            SCOPED_TRACE("mip " + std::to_string(mip));
            expect_filled(formats::decode_texture(file, mip), std::max(1u, 16u >> mip),
                          std::max(1u, 8u >> mip), bc7_level_colour(mip));
        }
    }
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a signed
// int would overflow. Nothing checks the bounds, so at + 3 must lie inside the buffer.
std::uint32_t u32_at(const byte_buffer& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// 256 x 256 BC7 is 16 + 65536 bytes: a 64 KiB piece, which shrinks and is stored compressed,
// and a 16-byte one, which does not and is stored raw.
TEST(Rrtex, FullSizeMipInPiecesCompressedAndRaw)
{
    // 64 * 64 blocks of 16 bytes are 65536, and the 16-byte mip header takes the mip just past
    // what one piece may hold.
    const chunk_test::rrtex_spec spec = bc7_levels(256, 256, 1);
    const auto chunks = chunk_test::make_rrtex_chunks(spec);
    // 33 fixed bytes, a piece count of 4, and two entries of 8 make 53. It is an ASSERT because
    // the reads below go up to byte 52 unchecked.
    ASSERT_EQ(chunks.tman.size(), 33u + 4 + 16);
    EXPECT_EQ(u32_at(chunks.tman, 33), 2u);
    EXPECT_EQ(u32_at(chunks.tman, 37), 65536u);
    // For each piece the uncompressed size comes first and the stored size second. Smaller means
    // compressed; equal, as for the 16-byte piece below, means raw.
    EXPECT_LT(u32_at(chunks.tman, 41), 65536u);
    EXPECT_EQ(u32_at(chunks.tman, 45), 16u);
    EXPECT_EQ(u32_at(chunks.tman, 49), 16u);
    // The second piece holds the mip's last block, which is the bottom right 4 x 4 pixels. A
    // decoder that lost it or joined the pieces wrongly would fail there.
    expect_filled(formats::decode_texture(chunk_test::make_rrtex(spec)), 256, 256,
                  bc7_level_colour(0));
}

// At 6 x 5 the right column and bottom row of blocks hang over the edge, and the smaller mips fit
// inside one block, so clipping is exercised at each level.
TEST(Rrtex, EachCodeAtSizesWithPartialBlocks)
{
    // The colours follow from the block formats. Code 19 uses index 2 between red and blue: (2 *
    // 255 + 0) / 3 = 170 red and 85 blue. Code 18 has its endpoints in ascending order, which
    // selects three colours, and index 3 is then transparent black.
    struct code_case {
        std::int32_t code;
        const char* format;
        byte_buffer block; // fills every block; one byte per texel for code 2
        rgba colour;
    } cases[] = {
        {19, "BC1", chunk_test::bc1_block(0xF800, 0x001F, 2), {170, 0, 85, 255}},
        {18, "BC1 with 1-bit alpha", chunk_test::bc1_block(0x001F, 0xF800, 3), {0, 0, 0, 0}},
        {22, "BC3", chunk_test::bc3_block(77, 0x07E0), {0, 255, 0, 77}},
        {28, "BC7", chunk_test::bc7_solid_block(10, 20, 30, 40), {21, 41, 61, 81}},
        {2, "R8", {200}, {200, 200, 200, 255}},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.format);
        // The size field in a mip header may count bytes or texels, and both must be accepted.
        // They differ for most rows: 6 x 5 in BC1 is 4 blocks, 32 bytes, against 30 texels. For R8
        // they are the same number.
        for (bool texel_count : {false, true}) {
            chunk_test::rrtex_spec spec;
            spec.code = c.code;
            spec.width = 6;
            spec.height = 5;
            spec.size_field_counts_texels = texel_count;
            for (unsigned level = 0; level < 3; ++level) {
                const std::uint32_t w = std::max(1u, 6u >> level), h = std::max(1u, 5u >> level);
                // R8 has no blocks, so its level is w * h single bytes, 30 for 6 x 5, where the
                // block codes need 4 whole blocks.
                spec.levels.push_back(
                    chunk_test::repeat_block(c.block, c.code == 2 ? w * h : blocks(w, h)));
            }
            const byte_buffer file = chunk_test::make_rrtex(spec);
            EXPECT_EQ(formats::describe_texture(file).format, c.format);
            expect_filled(formats::decode_texture(file, 0), 6, 5, c.colour);
            expect_filled(formats::decode_texture(file, 1), 3, 2, c.colour);
            expect_filled(formats::decode_texture(file, 2), 1, 1, c.colour);
        }
    }
}

// Name and content must both fit. Extensions match in any case and after a path, but a good file
// named a.rgd is refused, and so is the bare name "rrtex", which has no dot.
TEST(TextureKind, ByNameAndSignature)
{
    const byte_buffer file = chunk_test::make_rrtex(bc7_levels(4, 4, 1));
    EXPECT_TRUE(formats::looks_like_texture(file, "ui/icons/Example.RRTEX"));
    EXPECT_TRUE(formats::looks_like_texture(file, "a.rsh"));
    EXPECT_TRUE(formats::looks_like_texture(file, "a.rtx"));
    EXPECT_TRUE(formats::looks_like_texture(file, "a.wtp"));
    EXPECT_FALSE(formats::looks_like_texture(file, "a.rgd"));
    EXPECT_FALSE(formats::looks_like_texture(file, "rrtex"));
    // The name is acceptable here but the content starts with another format's signature, so the
    // extension alone must not decide.
    const byte_buffer dds = {'D', 'D', 'S', ' ', 0, 0, 0, 0};
    EXPECT_FALSE(formats::looks_like_texture(dds, "a.rrtex"));
}

// Four 2 x 2 BGRA pixels with distinct colours, bottom row first in the data.
chunk_test::older_image_spec bgra_image()
{
    // In each byte the tens give the channel and the units the pixel: 32 is the red of pixel 2. A
    // swapped channel or row can thus be read straight from a failed comparison.
    chunk_test::older_image_spec image;
    image.format = 0;
    image.width = 2;
    image.height = 2;
    image.data = {// B, G, R, A of the bottom row, then the top row
                  10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};
    return image;
}

TEST(OlderTexture, ThirtyTwoBitRowsAndEachKind)
{
    // The same image goes into three kinds of file, so the pixel expectations are shared and only
    // the reported kind differs.
    struct kind_case {
        const char* kind;
        byte_buffer file;
    } cases[] = {
        {"older texture", chunk_test::make_rtx(bgra_image())},
        {"material texture", chunk_test::make_rsh(bgra_image())},
        {"team-colour texture", chunk_test::make_wtp(bgra_image(), {0, 2, 5, 9})},
    };
    // If that constant is changed, the test stops compiling here, with a reason, instead of
    // failing on pixels.
    static_assert(formats::older_texture_rows_bottom_up, "the expectations below flip rows");
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.kind);
        const formats::texture_description d = formats::describe_texture(c.file);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.format, "BGRA 32-bit");
        EXPECT_EQ(d.width, 2u);
        EXPECT_EQ(d.mip_count, 1u);
        const formats::texture_picture p = formats::decode_texture(c.file);
        // The top left pixel is the third in the data, because the top row is stored second. Its
        // bytes 12, 22, 32, 42 are B, G, R, A, so red and blue change places to give 32, 22, 12,
        // 42.
        EXPECT_EQ(pixel(p, 0, 0), (rgba{32, 22, 12, 42}));
        EXPECT_EQ(pixel(p, 1, 0), (rgba{33, 23, 13, 43}));
        EXPECT_EQ(pixel(p, 0, 1), (rgba{30, 20, 10, 40}));
        EXPECT_EQ(pixel(p, 1, 1), (rgba{31, 21, 11, 41}));
    }
    // Row 2 is the team-colour file, so the order of the table matters. Of its layer numbers 0, 2,
    // 5 and 9, the last has no name and falls back to its number.
    EXPECT_EQ(formats::describe_texture(cases[2].file).layers,
              (std::vector<std::string>{"primary", "trim", "dirt", "layer 9"}));
}

// Each level is filled with its own colour, so a wrong offset into the data shows as another
// level's colour. The order of rows cannot show here, since a filled level looks the same either
// way up.
TEST(OlderTexture, DxtMipsLargestFirst)
{
    struct dxt_case {
        std::int32_t format;
        const char* name;
        std::size_t block_bytes;
    } cases[] = {{8, "DXT1", 8}, {10, "DXT3", 16}, {11, "DXT5", 16}};
    for (const dxt_case& c : cases) {
        SCOPED_TRACE(c.name);
        // level 0 (8 x 4) red, level 1 (4 x 2) green, level 2 (2 x 1) blue, level 3 (1 x 1) white
        const std::uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        const rgba want[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                             {255, 255, 255, 255}};
        chunk_test::older_image_spec image;
        image.format = c.format;
        image.width = 8;
        image.height = 4;
        image.mip_count = 4;
        for (unsigned level = 0; level < 4; ++level) {
            byte_buffer block = c.block_bytes == 8 ? chunk_test::bc1_block(colours[level], 0)
                                                   : chunk_test::bc3_block(255, colours[level]);
            // Bytes 0 to 7 of a DXT5 block are two alpha endpoints and 3-bit indices, while DXT3
            // keeps a 4-bit alpha for each texel there. Each 0xFF holds two alphas of 15, which
            // widen to 255. The colour half in bytes 8 to 15 is shared and stays as it is.
            if (c.format == 10) // DXT3: sixteen explicit 4-bit alphas, all 15
                std::fill(block.begin(), block.begin() + 8, 0xFF);
            // 8 x 4 spans two blocks; 4 x 2, 2 x 1 and 1 x 1 each still take a whole one.
            const auto n = level == 0 ? 2u : 1u;
            const byte_buffer blocks_of_level = chunk_test::repeat_block(block, n);
            // Levels are joined without padding. For DXT1 they start at 0, 16, 24 and 32, and the
            // reader must find each one by adding up the sizes before it.
            image.data.insert(image.data.end(), blocks_of_level.begin(), blocks_of_level.end());
        }
        const byte_buffer file = chunk_test::make_rtx(image);
        const formats::texture_description d = formats::describe_texture(file);
        EXPECT_EQ(d.format, c.name);
        EXPECT_EQ(d.mip_count, 4u);
        for (unsigned mip = 0; mip < 4; ++mip)
            expect_filled(formats::decode_texture(file, mip), std::max(1u, 8u >> mip),
                          std::max(1u, 4u >> mip), want[mip]);
    }
}

TEST(OlderTexture, AttributesWithoutMipCountAreOneLevel)
{
    chunk_test::older_image_spec image = bgra_image();
    // The same image as before but with attributes that carry no mip count. The reader must take
    // that as one level, and mip 0, the default, must still decode.
    image.attributes_without_mips = true;
    const byte_buffer file = chunk_test::make_rtx(image);
    EXPECT_EQ(formats::describe_texture(file).mip_count, 1u);
    EXPECT_EQ(formats::decode_texture(file).width, 2u);
}

} // namespace
