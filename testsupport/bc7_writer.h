// BC7 blocks packed from chosen fields, and the format's partition tables as published: what
// tests need to state a block and the texels it must decode to without asking the decoder.
#pragma once

#include <array>
#include <cstdint>

namespace chunk_test {

// A block's fields as stored, before p-bits are appended and endpoints widened. Subsets and
// channels a mode lacks are ignored; with one p-bit per subset, pbit[s][0] is it.
struct bc7_block_fields {
    unsigned mode = 0;
    unsigned partition = 0, rotation = 0, selector = 0;
    unsigned colour[3][2][3] = {}; // [subset][endpoint][red, green, blue]
    unsigned alpha[3][2] = {};
    unsigned pbit[3][2] = {};
    unsigned index[16] = {};        // texels row-major; anchors must leave their top bit 0
    unsigned second_index[16] = {}; // modes 4 and 5
};

// Fields of `mode` drawn from a generator seeded with `seed`: partition (unless one is given),
// rotation, index selection, endpoints, p-bits and indices, each within its width.
bc7_block_fields random_bc7_fields(unsigned mode, std::uint32_t seed, int partition = -1);

// The 16 bytes; throws std::invalid_argument when a field does not fit its width.
std::array<unsigned char, 16> pack_bc7_block(const bc7_block_fields& fields);

// Field widths in bits of each mode, as the format lists them.
struct bc7_mode_widths {
    int subsets, partition, rotation, selector, colour, alpha;
    bool endpoint_pbits, subset_pbits;
    int index, second_index;
};
const bc7_mode_widths& bc7_mode(unsigned mode);
// The subset of `texel` in `partition` with 1, 2 or 3 subsets.
int bc7_subset(int subsets, unsigned partition, int texel);
// Whether `texel` stores its primary index with one bit fewer.
bool bc7_is_anchor(int subsets, unsigned partition, int texel);

} // namespace chunk_test
