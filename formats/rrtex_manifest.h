// The manifest (DATA TMAN) of a texture: its size, compression code, and how each mip's bytes
// lie in the texel data chunk (DATA TDAT). Two layouts are in use and a third is described;
// the one that accounts for every byte of both chunks is the one that holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace formats {

struct rrtex_piece {
    std::uint32_t size = 0;   // inflated
    std::uint32_t stored = 0; // in TDAT; equal to size when stored raw
};

struct rrtex_manifest {
    std::int32_t version = 0;
    std::uint32_t width = 0, height = 0; // of mip 0
    std::int32_t code = 0;               // compression code
    // Per stored mip, smallest first, its pieces in TDAT order.
    std::vector<std::vector<rrtex_piece>> mips;
};

// Throws format_error when no layout fits `tman` exactly with stored sizes that add up to
// `tdat_size` less its leading word, or when the sizes and mip count break the limits.
rrtex_manifest read_rrtex_manifest(std::span<const unsigned char> tman, std::size_t tdat_size);

} // namespace formats
