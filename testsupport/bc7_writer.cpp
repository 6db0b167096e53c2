// Packing BC7 blocks field by field, for tests, fuzz seeds and benchmarks. Written from the
// format's definition alone, with its own copy of the partition tables as they are published,
// so that a test's expected texels do not come from the decoder under test.
#include "testsupport/bc7_writer.h"

#include <stdexcept>
#include <string>

namespace chunk_test {

namespace {

// Each row: the subsets of texels 0..15 of two consecutive partitions, as published.
const char* const two_subsets =
    "0011001100110011" "0001000100010001"
    "0111011101110111" "0001001100110111"
    "0000000100010011" "0011011101111111"
    "0001001101111111" "0000000100110111"
    "0000000000010011" "0011011111111111"
    "0000000101111111" "0000000000010111"
    "0001011111111111" "0000000011111111"
    "0000111111111111" "0000000000001111"
    "0000100011101111" "0111000100000000"
    "0000000010001110" "0111001100010000"
    "0011000100000000" "0000100011001110"
    "0000000010001100" "0111001100110001"
    "0011000100010000" "0000100010001100"
    "0110011001100110" "0011011001101100"
    "0001011111101000" "0000111111110000"
    "0111000110001110" "0011100110011100"
    "0101010101010101" "0000111100001111"
    "0101101001011010" "0011001111001100"
    "0011110000111100" "0101010110101010"
    "0110100101101001" "0101101010100101"
    "0111001111001110" "0001001111001000"
    "0011001001001100" "0011101111011100"
    "0110100110010110" "0011110011000011"
    "0110011010011001" "0000011001100000"
    "0100111001000000" "0010011100100000"
    "0000001001110010" "0000010011100100"
    "0110110010010011" "0011011011001001"
    "0110001110011100" "0011100111000110"
    "0110110011001001" "0110001100111001"
    "0111111010000001" "0001100011100111"
    "0000111100110011" "0011001111110000"
    "0010001011101110" "0100010001110111";

// The adjacent literals join into one string with 16 characters per partition, so partition 1,
// texel 8 is character 24, a '2'. Row order and length must stay fixed, as bc7_subset computes the
// offset directly.
const char* const three_subsets =
    "0011001102212222" "0001001122112221"
    "0000200122112211" "0222002200110111"
    "0000000011221122" "0011001100220022"
    "0022002211111111" "0011001122112211"
    "0000000011112222" "0000111111112222"
    "0000111122222222" "0012001200120012"
    "0112011201120112" "0122012201220122"
    "0011011211221222" "0011200122002220"
    "0001001101121122" "0111001120012200"
    "0000112211221122" "0022002200221111"
    "0111011102220222" "0001000122212221"
    "0000001101220122" "0000110022102210"
    "0122012200110000" "0012001211222222"
    "0110122112210110" "0000011012211221"
    "0022110211020022" "0110011020022222"
    "0011012201220011" "0000200022112221"
    "0000000211221222" "0222002200120011"
    "0011001200220222" "0120012001200120"
    "0000111122220000" "0120120120120120"
    "0120201212010120" "0011220011220011"
    "0011112222000011" "0101010122222222"
    "0000000021212121" "0022112200221122"
    "0022001100220011" "0220122102201221"
    "0101222222220101" "0000212121212121"
    "0101010101012222" "0222011102220111"
    "0002111200021112" "0000211221122112"
    "0222011101110222" "0002111211120002"
    "0110011001102222" "0000000021122112"
    "0110011022222222" "0022001100110022"
    "0022112211220022" "0000000000002112"
    "0002000100020001" "0222122202221222"
    "0101222222222222" "0111201122012220";

// Indexed by partition: the anchor texel of subset 1. Subset 0 has its anchor at texel 0 in every
// partition, so bc7_is_anchor tests that separately.
const int anchor_two[64] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2, 15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6, 6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15};
// Anchor of subset 1 when there are three subsets; the next table holds that of subset 2.
// Partition 2 has 15 here and 8 there, matching the '1' and '2' at those texels in three_subsets.
// The two never coincide, so three indices per block are always shortened.
const int anchor_three_first[64] = {3, 3, 15, 15, 8, 3, 15, 15, 8, 8, 6, 6, 6, 5, 3, 3, 3, 3, 8, 15, 3, 3, 6, 10, 5, 8, 8, 6, 8, 5, 15, 15, 8, 15, 3, 5, 6, 10, 8, 15, 15, 3, 15, 5, 15, 15, 15, 15, 3, 15, 5, 5, 5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3, 3};
const int anchor_three_second[64] = {15, 8, 8, 3, 15, 15, 3, 8, 15, 15, 15, 15, 15, 15, 15, 8, 15, 8, 15, 3, 15, 8, 15, 8, 3, 15, 6, 10, 15, 15, 10, 8, 15, 3, 15, 10, 10, 8, 9, 10, 6, 15, 8, 15, 3, 6, 6, 8, 15, 3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 8};

// Rows are indexed by mode, with columns in the member order of bc7_mode_widths. The widths must
// make each block exactly 128 bits: mode 6 takes 7 mode bits, 42 colour, 14 alpha, 2 p-bits and 63
// index bits.
const bc7_mode_widths modes[8] = {
    {3, 4, 0, 0, 4, 0, true, false, 3, 0},  {2, 6, 0, 0, 6, 0, false, true, 3, 0},
    {3, 6, 0, 0, 5, 0, false, false, 2, 0}, {2, 6, 0, 0, 7, 0, true, false, 2, 0},
    {1, 0, 2, 1, 5, 6, false, false, 2, 3}, {1, 0, 2, 0, 7, 8, false, false, 2, 2},
    {1, 0, 0, 0, 7, 7, true, false, 4, 0},  {2, 6, 0, 0, 5, 5, true, false, 2, 0},
};

// Appends fields from bit 0 of byte 0 upwards, each least significant bit first, so the order of
// put calls is the block's layout.
class bit_packer {
public:
    void put(unsigned value, int width, const char* field)
    {
        // A value of 16 in a 4-bit field leaves 1 after the shift and throws instead of being cut.
        // With width 0 only the value 0 passes. The test for 32 avoids an undefined shift.
        if (width < 32 && value >> width)
            throw std::invalid_argument(std::string("BC7 field too wide: ") + field);
        for (int i = 0; i < width; ++i, ++m_position) {
            if (m_position >= 128)
                throw std::logic_error("BC7 block longer than 128 bits");
            // Bit 10 of the block, for example, lands in byte 1 as bit 2.
            if (value >> i & 1)
                m_block[m_position / 8] |= static_cast<unsigned char>(1u << (m_position % 8));
        }
    }
    std::array<unsigned char, 16> finish() const
    {
        // A full count shows that the mode's widths and anchors add up; a wrong table entry would
        // otherwise shift fields unnoticed.
        if (m_position != 128)
            throw std::logic_error("BC7 block shorter than 128 bits");
        return m_block;
    }

private:
    // Must start zeroed, because put only sets bits and skips over zeros.
    std::array<unsigned char, 16> m_block{};
    int m_position = 0;
};

} // namespace

// The mode must be 0 to 7; it indexes the table without a check.
const bc7_mode_widths& bc7_mode(unsigned mode) { return modes[mode]; }

int bc7_subset(int subsets, unsigned partition, int texel)
{
    // Partition is not looked at here, so it may hold any value for single-subset modes.
    if (subsets == 1)
        return 0;
    const char* table = subsets == 2 ? two_subsets : three_subsets;
    return table[partition * 16 + static_cast<unsigned>(texel)] - '0';
}

bool bc7_is_anchor(int subsets, unsigned partition, int texel)
{
    if (texel == 0)
        return true;
    if (subsets == 2)
        return texel == anchor_two[partition];
    if (subsets == 3)
        return texel == anchor_three_first[partition] || texel == anchor_three_second[partition];
    return false;
}

// The same arguments always give the same fields. The mode must be 0 to 7, and with two or three
// subsets a given partition must stay below 64 for the anchor lookup.
bc7_block_fields random_bc7_fields(unsigned mode, std::uint32_t seed, int partition)
{
    const bc7_mode_widths& m = modes[mode];
    auto next = [&](int bits) {
        // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence repeatable.
        seed = seed * 1664525u + 1013904223u;
        // The lowest eight bits are dropped because they repeat with short periods in such a
        // generator. A zero width yields 0 but still advances the seed.
        return bits > 0 ? (seed >> 8) & ((1u << bits) - 1) : 0u;
    };
    bc7_block_fields f;
    f.mode = mode;
    // A given partition is stored unmasked and skips one draw, so the later fields differ from
    // those of the same seed without it. If it exceeds the mode's width, pack_bc7_block throws.
    f.partition = partition >= 0 ? static_cast<unsigned>(partition) : next(m.partition);
    f.rotation = next(m.rotation);
    f.selector = next(m.selector);
    for (int s = 0; s < 3; ++s)
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 3; ++c)
                f.colour[s][e][c] = next(m.colour);
            f.alpha[s][e] = next(m.alpha);
            f.pbit[s][e] = next(1);
        }
    for (int t = 0; t < 16; ++t) {
        // Needs f.partition already set, since it decides which texels are anchors. In mode 0 an
        // anchor draws 2 bits, 0 to 3, and other texels 3 bits.
        f.index[t] = next(m.index - bc7_is_anchor(m.subsets, f.partition, t));
        f.second_index[t] = m.second_index ? next(m.second_index - (t == 0)) : 0;
    }
    return f;
}

std::array<unsigned char, 16> pack_bc7_block(const bc7_block_fields& f)
{
    // Must come before the table lookup and the shift by f.mode.
    if (f.mode > 7)
        throw std::invalid_argument("BC7 mode out of range");
    const bc7_mode_widths& m = modes[f.mode];
    bit_packer bits;
    // The mode is stored as that many zero bits followed by a one: mode 3 writes the value 8 in 4
    // bits.
    bits.put(1u << f.mode, static_cast<int>(f.mode) + 1, "mode");
    // These three are written even at width 0, so a nonzero value in a mode without the field
    // throws.
    bits.put(f.partition, m.partition, "partition");
    bits.put(f.rotation, m.rotation, "rotation");
    bits.put(f.selector, m.selector, "index selection");
    // Channel is the outer loop: every red endpoint of all subsets comes before the first green.
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < m.subsets; ++s)
            for (int e = 0; e < 2; ++e)
                bits.put(f.colour[s][e][c], m.colour, "colour endpoint");
    // The test of m.alpha skips modes without alpha; a zero-width put would reject leftover
    // nonzero values instead of ignoring them.
    for (int s = 0; s < m.subsets && m.alpha; ++s)
        for (int e = 0; e < 2; ++e)
            bits.put(f.alpha[s][e], m.alpha, "alpha endpoint");
    // Mode 0 writes six p-bits here, mode 1 two, and modes with neither flag none.
    for (int s = 0; s < m.subsets; ++s) {
        if (m.endpoint_pbits) {
            bits.put(f.pbit[s][0], 1, "p-bit");
            bits.put(f.pbit[s][1], 1, "p-bit");
        } else if (m.subset_pbits) {
            bits.put(f.pbit[s][0], 1, "p-bit");
        }
    }
    // An anchor's top bit is implied zero and not stored, so index 8 at texel 0 of mode 6 throws.
    for (int t = 0; t < 16; ++t)
        bits.put(f.index[t], m.index - bc7_is_anchor(m.subsets, f.partition, t), "index");
    // Only texel 0 is shortened, because the modes with a second index have a single subset.
    for (int t = 0; t < 16 && m.second_index; ++t)
        bits.put(f.second_index[t], m.second_index - (t == 0), "second index");
    return bits.finish();
}

} // namespace chunk_test
