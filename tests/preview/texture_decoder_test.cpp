// Chunk-file textures decoded by the decoder process: the pixels of the mip asked for, and
// damaged or oversized textures refused there without harm to the caller.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/texture.h"
#include "preview/image_decoder_client.h"
#include "preview/preview_content.h"
#include "testsupport/texture_writer.h"

namespace {

using chunk_test::byte_buffer;
using preview::decode_outcome;

std::string decoder()
{
    const std::u8string text = std::filesystem::absolute(TARNWICK_DECODER).u8string();
    return std::string(text.begin(), text.end());
}

// 8 x 4 BC7 of four mips, level L one colour (2L + 1, 2L + 41, 2L + 81, 255).
byte_buffer levels_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = 8;
    spec.height = 4;
    for (unsigned level = 0; level < 4; ++level) {
        const std::uint32_t w = std::max(1u, 8u >> level), h = std::max(1u, 4u >> level);
        const auto v = static_cast<std::uint8_t>(level);
        spec.levels.push_back(chunk_test::repeat_block(
            chunk_test::bc7_solid_block(v, std::uint8_t(v + 20), std::uint8_t(v + 40), 127),
            ((w + 3) / 4) * ((h + 3) / 4)));
    }
    return chunk_test::make_rrtex(spec);
}

TEST(TextureDecoder, TheMipAskedForComesBack)
{
    const byte_buffer file = levels_texture();
    for (unsigned mip = 0; mip < 4; ++mip) {
        SCOPED_TRACE("mip " + std::to_string(mip));
        const preview::decode_result result = preview::decode_texture_in_process(decoder(), file, mip);
        ASSERT_EQ(result.outcome, decode_outcome::decoded);
        const std::uint32_t w = std::max(1u, 8u >> mip), h = std::max(1u, 4u >> mip);
        ASSERT_EQ(result.image.width, w);
        ASSERT_EQ(result.image.height, h);
        ASSERT_EQ(result.image.pixels.size(), std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < result.image.pixels.size(); i += 4) {
            EXPECT_EQ(result.image.pixels[i], 2 * mip + 1);
            EXPECT_EQ(result.image.pixels[i + 1], 2 * mip + 41);
            EXPECT_EQ(result.image.pixels[i + 2], 2 * mip + 81);
            EXPECT_EQ(result.image.pixels[i + 3], 255);
        }
    }
}

TEST(TextureDecoder, DamagedAndOversizedTexturesAreRefused)
{
    byte_buffer cut = levels_texture();
    cut.resize(cut.size() - 5);
    // 16384 x 16384 is within a side and beyond the pixels; its one mip holds no texels, but
    // the size is refused before they are looked for.
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = 16384;
    spec.levels.push_back({});
    const byte_buffer oversized = chunk_test::make_rrtex(spec);

    const struct {
        const char* what;
        byte_buffer file;
        unsigned mip;
        decode_outcome outcome;
    } cases[] = {
        {"cut short", cut, 0, decode_outcome::damaged},
        {"a mip that does not exist", levels_texture(), 4, decode_outcome::damaged},
        {"not a chunk file", byte_buffer(64, 'x'), 0, decode_outcome::damaged},
        {"beyond the pixel limit", oversized, 0, decode_outcome::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const preview::decode_result result =
            preview::decode_texture_in_process(decoder(), c.file, c.mip);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.image.pixels.empty());
    }
}

// The preview's content of a texture: each mip decoded on request, the file kept for the next;
// a mip beyond the limits or a damaged one says why and leaves the others to choose.
TEST(TextureDecoder, PreviewContentDecodesTheChosenMip)
{
    preview::preview_content content;
    content.what = preview::preview_content::kind::chunk_texture;
    content.bytes = levels_texture();
    content.texture = formats::describe_texture(content.bytes);
    content.format = content.texture.format;
    for (unsigned mip : {2u, 0u}) {
        preview::decode_texture_content(content, mip, decoder());
        EXPECT_EQ(content.what, preview::preview_content::kind::chunk_texture);
        EXPECT_EQ(content.mip, mip);
        EXPECT_EQ(content.size.width, 8u >> mip);
        ASSERT_EQ(content.pixels.pixels.size(), std::size_t{8u >> mip} * (4u >> mip) * 4);
        EXPECT_EQ(content.pixels.pixels[0], 2 * mip + 1);
        EXPECT_TRUE(content.message.empty());
        EXPECT_FALSE(content.bytes.empty());
    }

    preview::preview_content huge = content;
    huge.texture.width = huge.texture.height = 16384;
    preview::decode_texture_content(huge, 0, decoder());
    EXPECT_TRUE(huge.pixels.pixels.empty());
    EXPECT_EQ(huge.size.width, 16384u);
    EXPECT_EQ(huge.message, "Mip 0 is 16384 x 16384 pixels, too large to show: the limit is "
                            "16384 pixels a side and 16 megapixels");

    preview::preview_content damaged = content;
    damaged.bytes.resize(damaged.bytes.size() - 3);
    preview::decode_texture_content(damaged, 1, decoder());
    EXPECT_TRUE(damaged.pixels.pixels.empty());
    EXPECT_EQ(damaged.message, "The texture is damaged: mip 1 of its BC7 data cannot be decoded");
    EXPECT_EQ(damaged.what, preview::preview_content::kind::chunk_texture);
}

} // namespace
