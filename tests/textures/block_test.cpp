// BC1, BC3 and one-channel texels against values worked out by hand from the format, with
// endpoints chosen where truncating and rounding interpolation differ; and whole surfaces of
// sizes that leave partial blocks at the right and bottom edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "formats/block_decode.h"
#include "formats/format_error.h"

namespace {

using rgba = std::array<unsigned, 4>;

// A BC1 colour block whose texel t takes index indices[t % 4].
std::array<unsigned char, 8> colour_block(std::uint16_t c0, std::uint16_t c1,
                                          std::array<unsigned, 4> indices = {0, 1, 2, 3})
{
    std::uint32_t packed = 0;
    for (int t = 0; t < 16; ++t)
        packed |= indices[unsigned(t) % 4] << (2 * t);
    return {static_cast<unsigned char>(c0), static_cast<unsigned char>(c0 >> 8),
            static_cast<unsigned char>(c1), static_cast<unsigned char>(c1 >> 8),
            static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
            static_cast<unsigned char>(packed >> 16), static_cast<unsigned char>(packed >> 24)};
}

std::array<rgba, 4> first_four(const unsigned char* decoded)
{
    std::array<rgba, 4> out{};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c)
            out[t][c] = decoded[4 * t + c];
    return out;
}

struct bc1_case {
    const char* what;
    std::uint16_t c0, c1;
    bool one_bit_alpha;
    std::array<rgba, 4> palette; // indices 0..3
};

TEST(Bc1, PaletteOfEachMode)
{
    const bc1_case cases[] = {
        {"four colours, red to blue", 0xF800, 0x001F, false,
         {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
        // green 1 of 63 widens to 4; two thirds of it truncates to 2 where rounding gives 3
        {"four colours, truncated thirds", 0x0020, 0x0000, false,
         {{{0, 4, 0, 255}, {0, 0, 0, 255}, {0, 2, 0, 255}, {0, 1, 0, 255}}}},
        {"three colours, opaque black", 0x001F, 0xF800, false,
         {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 255}}}},
        {"three colours, transparent black", 0x001F, 0xF800, true,
         {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}}},
        {"equal endpoints are three-colour", 0x8410, 0x8410, true,
         {{{132, 130, 132, 255}, {132, 130, 132, 255}, {132, 130, 132, 255}, {0, 0, 0, 0}}}},
    };
    for (const bc1_case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char out[64];
        formats::decode_bc1_block(colour_block(c.c0, c.c1).data(), out, c.one_bit_alpha);
        EXPECT_EQ(first_four(out), c.palette);
        // texel t takes index t % 4: the indices run from the lowest bits, row-major
        EXPECT_EQ(first_four(out + 48), c.palette);
    }
}

TEST(Bc3, AlphaPalettesAndFourColourBlock)
{
    struct bc3_case {
        const char* what;
        unsigned a0, a1;
        std::array<unsigned, 8> alpha;
    } cases[] = {
        // sevenths truncate: 6 * 255 / 7 = 218.57 gives 218
        {"eight alphas", 255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {"six alphas and the two extremes", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"six alphas, truncated fifths", 13, 14, {13, 14, 13, 13, 13, 13, 0, 255}},
    };
    for (const bc3_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<unsigned char, 16> block{};
        block[0] = static_cast<unsigned char>(c.a0);
        block[1] = static_cast<unsigned char>(c.a1);
        // texel t takes alpha index t % 8
        std::uint64_t packed = 0;
        for (unsigned t = 0; t < 16; ++t)
            packed |= std::uint64_t{t % 8} << (3 * t);
        for (int i = 0; i < 6; ++i)
            block[2 + i] = static_cast<unsigned char>(packed >> (8 * i));
        // c0 < c1 would mean three colours in BC1; in BC3 the block always has four
        const auto colour = colour_block(0x0000, 0x0020);
        std::copy(colour.begin(), colour.end(), block.begin() + 8);
        unsigned char out[64];
        formats::decode_bc3_block(block.data(), out);
        for (unsigned t = 0; t < 16; ++t)
            EXPECT_EQ(out[4 * t + 3], c.alpha[t % 8]) << "texel " << t;
        const unsigned greens[4] = {0, 4, 1, 2};
        for (unsigned t = 0; t < 16; ++t)
            EXPECT_EQ(out[4 * t + 1], greens[t % 4]) << "texel " << t;
    }
}

// A surface of w x h built from BC1 blocks, each a single colour, so that each texel tells
// which block it came from.
std::vector<unsigned char> solid_blocks(const std::vector<std::uint16_t>& colours)
{
    std::vector<unsigned char> texels;
    for (std::uint16_t c : colours) {
        const auto block = colour_block(c, c, {0, 0, 0, 0});
        texels.insert(texels.end(), block.begin(), block.end());
    }
    return texels;
}

TEST(Surface, PartialEdgeBlocksAreClippedAndTheFirstRowIsTheTop)
{
    // 6 x 5 texels: 2 x 2 blocks, the right column and bottom row of blocks partly outside
    const rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                             {255, 255, 255, 255}};
    const auto texels = solid_blocks({0xF800, 0x07E0, 0x001F, 0xFFFF});
    for (auto codec : {formats::texel_codec::bc1_opaque, formats::texel_codec::bc1_alpha}) {
        const auto image = formats::decode_surface(codec, texels, 6, 5);
        ASSERT_EQ(image.size(), 6u * 5 * 4);
        for (unsigned y = 0; y < 5; ++y)
            for (unsigned x = 0; x < 6; ++x) {
                const unsigned char* p = &image[(y * 6 + x) * 4];
                EXPECT_EQ((rgba{p[0], p[1], p[2], p[3]}), colours[(y / 4) * 2 + x / 4])
                    << "texel " << x << ", " << y;
            }
    }
}

TEST(Surface, OneChannelIsGrey)
{
    const std::vector<unsigned char> texels = {0, 1, 128, 254, 255, 7};
    const auto image = formats::decode_surface(formats::texel_codec::r8, texels, 3, 2);
    ASSERT_EQ(image.size(), 24u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ((rgba{image[4 * i], image[4 * i + 1], image[4 * i + 2], image[4 * i + 3]}),
                  (rgba{texels[i], texels[i], texels[i], 255}));
}

TEST(Surface, TexelsCutShortAreRefused)
{
    struct short_case {
        formats::texel_codec codec;
        std::uint32_t width, height;
        std::size_t bytes; // one fewer than needed
    } cases[] = {
        {formats::texel_codec::bc1_opaque, 5, 4, 15},  {formats::texel_codec::bc1_alpha, 1, 1, 7},
        {formats::texel_codec::bc3, 4, 5, 31},         {formats::texel_codec::bc7, 9, 1, 47},
        {formats::texel_codec::r8, 3, 3, 8},
    };
    for (const short_case& c : cases) {
        const std::vector<unsigned char> texels(c.bytes);
        EXPECT_EQ(formats::surface_bytes(c.codec, c.width, c.height), c.bytes + 1);
        try {
            formats::decode_surface(c.codec, texels, c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " decoded from short texels";
        } catch (const formats::format_error& e) {
            EXPECT_STREQ(e.what(), "texture texels are cut short");
        }
    }
}

TEST(Surface, SizeOfTheLargestClaimDoesNotWrap)
{
    EXPECT_EQ(formats::surface_bytes(formats::texel_codec::bc7, 0xFFFFFFFFu, 0xFFFFFFFFu),
              std::uint64_t{0x40000000} * 0x40000000 * 16);
}

} // namespace
