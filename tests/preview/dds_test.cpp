// DDS textures: block formats decoded in place, uncompressed masks, and every header we refuse.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "preview/dds_texture.h"
#include "testsupport/dds_writer.h"

namespace {

using namespace preview;
using namespace sga_test;

// Pixels lie row by row, four bytes each. The index is widened to size_t before multiplying, and
// nothing checks the range, so x and y must lie within the image.
std::array<unsigned char, 4> pixel(const rgba_image& image, std::uint32_t x, std::uint32_t y)
{
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

using Rgba = std::array<unsigned char, 4>;

// Solid blocks of different colours make a misplaced block visible from a single pixel of it.
TEST(DdsTexture, BlockFormatsPutEachBlockInItsPlace)
{
    // 8x8: four blocks, red, green / blue, white; the alpha formats fade the last one.
    for (const std::string format : {"DXT1", "DXT3", "DXT5"}) {
        SCOPED_TRACE(format);
        const std::uint8_t alpha = format == "DXT1" ? 255 : 0x80;
        // Blocks go left to right, then top to bottom, each covering 4x4 pixels. Pixel (7, 3) lies
        // in column 7 / 4 = 1 and row 3 / 4 = 0, the green block; pixel (3, 4) lies in column 0
        // and row 1, the blue one.
        const byte_buffer file = make_dds(format, 8, 8,
                                          {{rgb565_red}, {rgb565_green}, {rgb565_blue},
                                           {rgb565_white, alpha}});
        const dds_header header = parse_dds_header(file);
        EXPECT_EQ(header.format, format);
        const rgba_image image = decode_dds(file, header);
        ASSERT_EQ(image.pixels.size(), 8u * 8u * 4u);
        EXPECT_EQ(pixel(image, 0, 0), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(pixel(image, 7, 3), (Rgba{0, 255, 0, 255}));
        EXPECT_EQ(pixel(image, 3, 4), (Rgba{0, 0, 255, 255}));
        const Rgba last = pixel(image, 7, 7);
        EXPECT_EQ(last[0], 255);
        // DXT3 keeps four bits of alpha, so 0x80 is stored as 8 and widened to 8 * 17 = 0x88. DXT5
        // keeps 8-bit end points and gives 0x80 back exactly.
        EXPECT_EQ(last[3], format == "DXT1" ? 255 : format == "DXT3" ? 0x88 : 0x80);
    }
}

TEST(DdsTexture, SizesThatAreNoMultipleOfFourKeepOnlyTheirPixels)
{
    // Sizes round up to whole blocks: 5 pixels need two across and 3 need one down.
    const byte_buffer file =
        make_dds("DXT1", 5, 3, {{rgb565_red}, {rgb565_blue}});
    const rgba_image image = decode_dds(file, parse_dds_header(file));
    ASSERT_EQ(image.pixels.size(), 5u * 3u * 4u);
    EXPECT_EQ(pixel(image, 3, 2), (Rgba{255, 0, 0, 255}));
    // Column 4 is the first column of the second block; its other three columns fall outside the
    // image and must not be written.
    EXPECT_EQ(pixel(image, 4, 2), (Rgba{0, 0, 255, 255}));
}

TEST(DdsTexture, TransparentDxt1AndUncompressedMasks)
{
    // A transparent DXT1 pixel decodes to black with zero alpha, so the white of the block does
    // not come back.
    const byte_buffer clear = make_dds("DXT1", 4, 4, {{rgb565_white, 0}});
    EXPECT_EQ(pixel(decode_dds(clear, parse_dds_header(clear)), 2, 2), (Rgba{0, 0, 0, 0}));

    // The channels of each pixel all differ, so masks applied in the wrong order would change the
    // result.
    const std::vector<unsigned char> rgba = {10, 20, 30, 40, 200, 150, 100, 255};
    const byte_buffer file = make_dds_argb(2, 1, rgba);
    const dds_header header = parse_dds_header(file);
    EXPECT_EQ(header.format, "RGBA 32-bit");
    EXPECT_EQ(decode_dds(file, header).pixels, rgba);
}

TEST(DdsTexture, RefusesDamageAndFormatsItCannotShowWithAMessage)
{
    const byte_buffer good = make_dds("DXT5", 8, 8, std::vector<SolidBlock>(4, {rgb565_red}));
    struct Case {
        const char* what;
        byte_buffer bytes;
        const char* message;
    };
    // Works on a copy, so each case has just one fault. Offsets count from the start of the file,
    // including the four-byte magic: height is at 12, width at 16, the pixel format's flags at 80
    // and its four-character code at 84.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        byte_buffer b = good;
        put_u32(b, at, value);
        return b;
    };
    const auto fourcc = [&](const char* code) {
        byte_buffer b = good;
        for (int i = 0; i < 4; ++i)
            b[84 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(code[i]);
        return b;
    };
    const Case cases[] = {
        {"cut header", byte_buffer(good.begin(), good.begin() + 100),
         "The texture is damaged: its header is cut short"},
        {"header size", patched(4, 100), "The texture is damaged: its header has the wrong size"},
        {"no width", patched(16, 0), "The texture is damaged: it has no pixels"},
        {"too wide", patched(16, 16385),
         "The image is too large to preview: more than 16384 pixels on a side"},
        {"dxt2", fourcc("DXT2"), "Textures in the format DXT2 cannot be previewed"},
        {"ati2", fourcc("ATI2"), "Textures in the format ATI2 cannot be previewed"},
        {"no format", patched(80, 0),
         "The texture is damaged: its pixel format names no format"},
        {"cut pixels", byte_buffer(good.begin(), good.end() - 1),
         "The texture is damaged: its pixels are cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsing and decoding share the try because either step may be the one that refuses.
        try {
            decode_dds(c.bytes, parse_dds_header(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const dds_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }

    // Each side is under the limit of 16384, so it is the area, 8192 x 8192 = 67,108,864 pixels,
    // that is too much.
    byte_buffer huge = patched(16, 8192);
    put_u32(huge, 12, 8192);
    EXPECT_THROW(parse_dds_header(huge), dds_error) << "64 megapixels";

    byte_buffer bc7 = fourcc("DX10");
    // The DX10 code announces a further header of 20 bytes after the first 128. It has to be
    // inserted before the format number is written, or the number would land in the pixel data.
    bc7.insert(bc7.begin() + 128, 20, 0);
    put_u32(bc7, 128, 98);
    try {
        parse_dds_header(bc7);
        ADD_FAILURE() << "BC7 decoded";
    } catch (const dds_error& error) {
        EXPECT_STREQ(error.what(), "Textures in the format BC7 cannot be previewed");
    }
}

} // namespace
