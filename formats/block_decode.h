// Decoding the 4x4 block-compressed texel formats (BC1, BC3, BC7) and the one-channel format to
// RGBA, for surfaces of any size: blocks row-major, the first block row at the top, texels past
// the right and bottom edges discarded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace formats {

enum class texel_codec {
    bc1_opaque, // BC1, the fourth colour of a three-colour block opaque black
    bc1_alpha,  // BC1 with 1-bit alpha: that colour transparent black
    bc3,
    bc7,
    r8, // one byte per texel, shown as grey
};

// Bytes a surface of `width` x `height` texels takes in `codec`, in 64 bits so that no
// dimension the file claims can wrap it.
std::uint64_t surface_bytes(texel_codec codec, std::uint64_t width, std::uint64_t height);

// One 4x4 block to 16 texels of RGBA (64 bytes, row-major).
void decode_bc1_block(const unsigned char* block, unsigned char* rgba, bool one_bit_alpha);
void decode_bc3_block(const unsigned char* block, unsigned char* rgba);
void decode_bc7_block(const unsigned char* block, unsigned char* rgba);
// The same, its four rows of 16 bytes written `stride` bytes apart.
void decode_bc7_rows(const unsigned char* block, unsigned char* out, std::size_t stride);

// The surface's texels as RGBA rows top down, width * height * 4 bytes. Throws format_error
// when `texels` holds fewer than surface_bytes(); bytes beyond that are ignored. The caller
// bounds the size before calling: the result is allocated here.
std::vector<unsigned char> decode_surface(texel_codec codec, std::span<const unsigned char> texels,
                                          std::uint32_t width, std::uint32_t height);
// The same into `rgba`, which holds width * height * 4 bytes.
void decode_surface_into(texel_codec codec, std::span<const unsigned char> texels,
                         std::uint32_t width, std::uint32_t height, unsigned char* rgba);

} // namespace formats
