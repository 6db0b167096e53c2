// BC7 decoding checked against blocks packed field by field by the test writer, whose expected
// texels are worked out here from the format's formulas: every mode, every partition, both
// values of every p-bit, every rotation and both index selections.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "formats/block_decode.h"
#include "testsupport/bc7_writer.h"

namespace {

using chunk_test::bc7_block_fields;
using texels = std::array<std::array<unsigned, 4>, 16>;

const unsigned weights[5][16] = {
    {},
    {},
    {0, 21, 43, 64},
    {0, 9, 18, 27, 37, 46, 55, 64},
    {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64},
};

// An n-bit value widened to 8 bits by repeating its bits from the top down.
unsigned replicate(unsigned value, int bits)
{
    unsigned out = 0;
    int have = 0;
    while (have < 8) {
        out = out << bits | value;
        have += bits;
    }
    return out >> (have - 8);
}

texels expected_texels(const bc7_block_fields& f)
{
    const chunk_test::bc7_mode_widths& m = chunk_test::bc7_mode(f.mode);
    const bool has_pbit = m.endpoint_pbits || m.subset_pbits;
    auto endpoint = [&](unsigned stored, int bits, int s, int e) {
        if (!has_pbit)
            return replicate(stored, bits);
        const unsigned p = m.endpoint_pbits ? f.pbit[s][e] : f.pbit[s][0];
        return replicate(stored * 2 + p, bits + 1);
    };
    texels out{};
    for (int t = 0; t < 16; ++t) {
        const int s = chunk_test::bc7_subset(m.subsets, f.partition, t);
        unsigned colour_index = f.index[t], colour_bits = unsigned(m.index);
        unsigned alpha_index = f.index[t], alpha_bits = unsigned(m.index);
        if (m.second_index) {
            alpha_index = f.second_index[t];
            alpha_bits = unsigned(m.second_index);
            if (f.selector) {
                std::swap(colour_index, alpha_index);
                std::swap(colour_bits, alpha_bits);
            }
        }
        for (int c = 0; c < 4; ++c) {
            unsigned e0 = 255, e1 = 255;
            if (c < 3) {
                e0 = endpoint(f.colour[s][0][c], m.colour, s, 0);
                e1 = endpoint(f.colour[s][1][c], m.colour, s, 1);
            } else if (m.alpha) {
                e0 = endpoint(f.alpha[s][0], m.alpha, s, 0);
                e1 = endpoint(f.alpha[s][1], m.alpha, s, 1);
            }
            const unsigned w = c < 3 ? weights[colour_bits][colour_index]
                                     : weights[alpha_bits][alpha_index];
            out[t][c] = ((64 - w) * e0 + w * e1 + 32) >> 6;
        }
        if (f.rotation)
            std::swap(out[t][3], out[t][f.rotation - 1]);
    }
    return out;
}

texels decoded_texels(const std::array<unsigned char, 16>& block)
{
    unsigned char rgba[64];
    formats::decode_bc7_block(block.data(), rgba);
    texels out{};
    for (int t = 0; t < 16; ++t)
        for (int c = 0; c < 4; ++c)
            out[t][c] = rgba[4 * t + c];
    return out;
}

// p-bit patterns: all clear, all set, alternating one way and the other.
unsigned pbit_of(int pattern, int s, int e)
{
    switch (pattern) {
    case 0: return 0;
    case 1: return 1;
    case 2: return unsigned(s + e) & 1;
    default: return unsigned(s + e + 1) & 1;
    }
}

// Random fields of `mode` in `partition`, with the p-bits of `pattern`. The seed is fixed by the
// case, so that a failure names a block that can be rebuilt.
bc7_block_fields random_block(unsigned mode, unsigned partition, int pattern, std::uint32_t seed)
{
    bc7_block_fields f = chunk_test::random_bc7_fields(mode, seed, int(partition));
    for (int s = 0; s < 3; ++s)
        for (int e = 0; e < 2; ++e)
            f.pbit[s][e] = pbit_of(pattern, s, e);
    return f;
}

std::string describe(const bc7_block_fields& f, int pattern)
{
    return "mode " + std::to_string(f.mode) + " partition " + std::to_string(f.partition) +
           " rotation " + std::to_string(f.rotation) + " selector " +
           std::to_string(f.selector) + " p-bit pattern " + std::to_string(pattern);
}

void expect_block(const bc7_block_fields& f, int pattern)
{
    SCOPED_TRACE(describe(f, pattern));
    const texels want = expected_texels(f);
    const texels got = decoded_texels(chunk_test::pack_bc7_block(f));
    for (int t = 0; t < 16; ++t)
        ASSERT_EQ(got[t], want[t]) << "texel " << t;
}

TEST(Bc7, EveryModePartitionAndPBit)
{
    for (unsigned mode = 0; mode < 8; ++mode) {
        const int partitions = 1 << chunk_test::bc7_mode(mode).partition;
        for (int p = 0; p < partitions; ++p)
            for (int pattern = 0; pattern < 4; ++pattern) {
                const std::uint32_t seed = mode * 1000003u + unsigned(p) * 131u + unsigned(pattern);
                expect_block(random_block(mode, unsigned(p), pattern, seed), pattern);
            }
    }
}

TEST(Bc7, RotationsAndIndexSelection)
{
    for (unsigned mode : {4u, 5u})
        for (unsigned rotation = 0; rotation < 4; ++rotation)
            for (unsigned selector = 0; selector < (mode == 4 ? 2u : 1u); ++selector)
                for (int round = 0; round < 8; ++round) {
                    const std::uint32_t seed = mode * 7919u + rotation * 31u + selector * 5u +
                                               unsigned(round);
                    bc7_block_fields f = random_block(mode, 0, 0, seed);
                    f.rotation = rotation;
                    f.selector = selector;
                    expect_block(f, 0);
                }
}

// The widest indices everywhere: an anchor read with its full width, or a non-anchor with one
// bit fewer, shifts every later index.
TEST(Bc7, LargestIndicesAroundEveryAnchor)
{
    for (unsigned mode = 0; mode < 8; ++mode) {
        const chunk_test::bc7_mode_widths& m = chunk_test::bc7_mode(mode);
        for (int p = 0; p < (1 << m.partition); ++p) {
            bc7_block_fields f = random_block(mode, unsigned(p), 3, mode + unsigned(p) * 17u);
            for (int t = 0; t < 16; ++t) {
                f.index[t] = (1u << (m.index - chunk_test::bc7_is_anchor(m.subsets, unsigned(p), t))) - 1;
                f.second_index[t] = m.second_index ? (1u << (m.second_index - (t == 0))) - 1 : 0;
            }
            expect_block(f, 3);
        }
    }
}

// Worked by hand: mode 6 from black (endpoint 0, p-bit 0) to white (endpoint 1 all ones,
// p-bit 1), texel t taking index t, so each texel is one step of the 4-bit weights.
TEST(Bc7, HandPackedModeSixRamp)
{
    const std::array<unsigned char, 16> block = {0x40, 0xC0, 0x1F, 0xF0, 0x07, 0xFC, 0x01, 0x7F,
                                                 0x11, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    const texels got = decoded_texels(block);
    for (int t = 0; t < 16; ++t) {
        const unsigned v = (weights[4][t] * 255 + 32) >> 6;
        EXPECT_EQ(got[t], (std::array<unsigned, 4>{v, v, v, v})) << "texel " << t;
    }

    bc7_block_fields f;
    f.mode = 6;
    for (int c = 0; c < 3; ++c)
        f.colour[0][1][c] = 127;
    f.alpha[0][1] = 127;
    f.pbit[0][1] = 1;
    for (int t = 0; t < 16; ++t)
        f.index[t] = unsigned(t);
    EXPECT_EQ(chunk_test::pack_bc7_block(f), block) << "the test writer packs fields out of order";
}

TEST(Bc7, ReservedModeIsTransparentBlack)
{
    std::array<unsigned char, 16> block{};
    block.fill(0xA5);
    block[0] = 0;
    const texels got = decoded_texels(block);
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(got[t], (std::array<unsigned, 4>{0, 0, 0, 0}));
}

// The writer's transcription of the published tables checked against itself: every subset of
// every partition has exactly one anchor, and it lies inside that subset.
TEST(Bc7, WriterTablesAnchorTheirOwnSubsets)
{
    for (int subsets : {2, 3})
        for (unsigned p = 0; p < 64; ++p) {
            int anchors_found[3] = {0, 0, 0};
            for (int t = 0; t < 16; ++t)
                if (chunk_test::bc7_is_anchor(subsets, p, t))
                    ++anchors_found[chunk_test::bc7_subset(subsets, p, t)];
            for (int s = 0; s < subsets; ++s)
                EXPECT_EQ(anchors_found[s], 1) << subsets << " subsets, partition " << p
                                               << ", subset " << s;
        }
}

} // namespace
