// BC7 blocks: eight modes that differ in subsets, endpoint precision, p-bits, rotation and index
// widths, all read from one 128-bit little-endian field, least significant bit first.
#include <bit>
#include <cstring>

#include "formats/bc7_tables.h"
#include "formats/block_decode.h"

namespace formats {

namespace {

struct mode_layout {
    unsigned subsets;
    unsigned partition_bits;
    unsigned rotation_bits;
    unsigned selector_bits;
    unsigned colour_bits;
    unsigned alpha_bits; // 0: alpha is 255
    bool endpoint_pbits; // one p-bit per endpoint
    bool shared_pbits;   // one p-bit per subset, for both its endpoints
    unsigned index_bits;
    unsigned second_index_bits; // modes 4 and 5: alpha's own indices
};

constexpr mode_layout layouts[8] = {
    {3, 4, 0, 0, 4, 0, true, false, 3, 0},  {2, 6, 0, 0, 6, 0, false, true, 3, 0},
    {3, 6, 0, 0, 5, 0, false, false, 2, 0}, {2, 6, 0, 0, 7, 0, true, false, 2, 0},
    {1, 0, 2, 1, 5, 6, false, false, 2, 3}, {1, 0, 2, 0, 7, 8, false, false, 2, 2},
    {1, 0, 0, 0, 7, 7, true, false, 4, 0},  {2, 6, 0, 0, 5, 5, true, false, 2, 0},
};

constexpr unsigned char weights2[4] = {0, 21, 43, 64};
constexpr unsigned char weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr unsigned char weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const unsigned char* weights_of(unsigned bits)
{
    return bits == 2 ? weights2 : bits == 3 ? weights3 : weights4;
}

// The block's 128 bits, taken from the bottom.
class block_bits {
public:
    explicit block_bits(const unsigned char* block)
    {
        for (int i = 7; i >= 0; --i) {
            m_low = m_low << 8 | block[i];
            m_high = m_high << 8 | block[8 + i];
        }
    }

    unsigned take(unsigned count)
    {
        if (count == 0)
            return 0;
        const unsigned value = static_cast<unsigned>(m_low & ((1ull << count) - 1));
        m_low = m_low >> count | m_high << (64 - count);
        m_high >>= count;
        return value;
    }

private:
    std::uint64_t m_low = 0, m_high = 0;
};

unsigned char widen(unsigned value, unsigned bits)
{
    return static_cast<unsigned char>(bits >= 8 ? value : (value << (8 - bits)) | (value >> (2 * bits - 8)));
}

unsigned char interpolate(unsigned e0, unsigned e1, unsigned weight)
{
    return static_cast<unsigned char>(((64 - weight) * e0 + weight * e1 + 32) >> 6);
}

} // namespace

namespace {

// One mode's decoding, its layout known when compiled, so that every loop over subsets,
// channels and texels has a fixed length.
template <unsigned mode>
void decode_mode(const unsigned char* block, unsigned char* out, std::size_t stride)
{
    constexpr mode_layout m = layouts[mode];
    block_bits bits(block);
    bits.take(mode + 1);
    const unsigned partition = bits.take(m.partition_bits);
    const unsigned rotation = bits.take(m.rotation_bits);
    const unsigned selector = bits.take(m.selector_bits);

    // endpoints[subset][endpoint][channel], first as stored, then widened to 8 bits
    unsigned endpoints[3][2][4] = {};
    for (unsigned c = 0; c < 3; ++c)
        for (unsigned s = 0; s < m.subsets; ++s)
            for (unsigned e = 0; e < 2; ++e)
                endpoints[s][e][c] = bits.take(m.colour_bits);
    for (unsigned s = 0; s < m.subsets && m.alpha_bits; ++s)
        for (unsigned e = 0; e < 2; ++e)
            endpoints[s][e][3] = bits.take(m.alpha_bits);

    unsigned colour_bits = m.colour_bits, alpha_bits = m.alpha_bits;
    if constexpr (m.endpoint_pbits || m.shared_pbits) {
        for (unsigned s = 0; s < m.subsets; ++s) {
            const unsigned shared = m.shared_pbits ? bits.take(1) : 0;
            for (unsigned e = 0; e < 2; ++e) {
                const unsigned p = m.shared_pbits ? shared : bits.take(1);
                for (unsigned c = 0; c < 4; ++c)
                    endpoints[s][e][c] = endpoints[s][e][c] << 1 | p;
            }
        }
        ++colour_bits;
        if (alpha_bits)
            ++alpha_bits;
    }
    for (unsigned s = 0; s < m.subsets; ++s)
        for (unsigned e = 0; e < 2; ++e) {
            for (unsigned c = 0; c < 3; ++c)
                endpoints[s][e][c] = widen(endpoints[s][e][c], colour_bits);
            endpoints[s][e][3] = alpha_bits ? widen(endpoints[s][e][3], alpha_bits) : 255;
        }

    std::uint32_t subset_of = 0; // two bits per texel
    unsigned anchor1 = 16, anchor2 = 16;
    if constexpr (m.subsets == 2) {
        subset_of = bc7::two_subset_partitions[partition];
        anchor1 = bc7::two_subset_anchor[partition];
    } else if constexpr (m.subsets == 3) {
        subset_of = bc7::three_subset_partitions[partition];
        anchor1 = bc7::three_subset_anchor_1[partition];
        anchor2 = bc7::three_subset_anchor_2[partition];
    }

    unsigned char primary[16], secondary[16];
    for (unsigned t = 0; t < 16; ++t) {
        const bool anchor = t == 0 || t == anchor1 || t == anchor2;
        primary[t] = static_cast<unsigned char>(bits.take(m.index_bits - anchor));
    }

    // Texels are looked up in palettes of packed RGBA (red in the lowest byte), worked out once
    // per block: one per subset, or for modes 4 and 5 one of colour and one of alpha, each
    // with the rotation already applied.
    std::uint32_t palette[3][16];
    std::uint32_t texel[16];
    if constexpr (!m.second_index_bits) {
        const unsigned char* w = weights_of(m.index_bits);
        const unsigned entries = 1u << m.index_bits;
        for (unsigned s = 0; s < m.subsets; ++s) {
            const unsigned (&e)[2][4] = endpoints[s];
            for (unsigned i = 0; i < entries; ++i)
                palette[s][i] = std::uint32_t(interpolate(e[0][0], e[1][0], w[i])) |
                                std::uint32_t(interpolate(e[0][1], e[1][1], w[i])) << 8 |
                                std::uint32_t(interpolate(e[0][2], e[1][2], w[i])) << 16 |
                                std::uint32_t(interpolate(e[0][3], e[1][3], w[i])) << 24;
        }
        for (unsigned t = 0; t < 16; ++t)
            texel[t] = palette[(subset_of >> (2 * t)) & 3][primary[t]];
    } else {
        for (unsigned t = 0; t < 16; ++t)
            secondary[t] = static_cast<unsigned char>(bits.take(m.second_index_bits - (t == 0)));
        // Mode 4's selector swaps which indices, and so which widths, colour and alpha take.
        const unsigned char* colour_index = selector ? secondary : primary;
        const unsigned char* alpha_index = selector ? primary : secondary;
        const unsigned colour_index_bits = selector ? m.second_index_bits : m.index_bits;
        const unsigned alpha_index_bits = selector ? m.index_bits : m.second_index_bits;
        // The rotation swaps alpha with red (1), green (2) or blue (3): the colour channel
        // goes to the alpha byte and alpha to that channel's byte.
        const unsigned alpha_shift = rotation ? 8 * (rotation - 1) : 24;
        const unsigned (&e)[2][4] = endpoints[0];
        const unsigned char* cw = weights_of(colour_index_bits);
        std::uint32_t* colours = palette[0];
        std::uint32_t* alphas = palette[1];
        for (unsigned i = 0; i < (1u << colour_index_bits); ++i) {
            std::uint32_t rgb = 0;
            for (unsigned c = 0; c < 3; ++c) {
                const std::uint32_t v = interpolate(e[0][c], e[1][c], cw[i]);
                rgb |= v << (rotation == c + 1 ? 24 : 8 * c);
            }
            colours[i] = rgb;
        }
        const unsigned char* aw = weights_of(alpha_index_bits);
        for (unsigned i = 0; i < (1u << alpha_index_bits); ++i)
            alphas[i] = std::uint32_t(interpolate(e[0][3], e[1][3], aw[i])) << alpha_shift;
        for (unsigned t = 0; t < 16; ++t)
            texel[t] = colours[colour_index[t]] | alphas[alpha_index[t]];
    }
    for (unsigned y = 0; y < 4; ++y) {
        unsigned char* row = out + y * stride;
        for (unsigned x = 0; x < 4; ++x) {
            const std::uint32_t v = texel[4 * y + x];
            row[4 * x] = static_cast<unsigned char>(v);
            row[4 * x + 1] = static_cast<unsigned char>(v >> 8);
            row[4 * x + 2] = static_cast<unsigned char>(v >> 16);
            row[4 * x + 3] = static_cast<unsigned char>(v >> 24);
        }
    }
}

} // namespace

void decode_bc7_rows(const unsigned char* block, unsigned char* out, std::size_t stride)
{
    switch (block[0] & -block[0]) { // the lowest bit set gives the mode
    case 0x01: decode_mode<0>(block, out, stride); return;
    case 0x02: decode_mode<1>(block, out, stride); return;
    case 0x04: decode_mode<2>(block, out, stride); return;
    case 0x08: decode_mode<3>(block, out, stride); return;
    case 0x10: decode_mode<4>(block, out, stride); return;
    case 0x20: decode_mode<5>(block, out, stride); return;
    case 0x40: decode_mode<6>(block, out, stride); return;
    case 0x80: decode_mode<7>(block, out, stride); return;
    default:
        // The reserved mode: the format defines its texels as transparent black.
        for (int y = 0; y < 4; ++y)
            std::memset(out + y * stride, 0, 16);
    }
}

void decode_bc7_block(const unsigned char* block, unsigned char* rgba)
{
    decode_bc7_rows(block, rgba, 16);
}

} // namespace formats
