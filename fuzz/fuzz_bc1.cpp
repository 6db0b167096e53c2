// Fuzz target: BC1 surfaces, with 1-bit alpha when the top bit of the width byte is set.
#include "fuzz/block_surface_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool alpha = size > 0 && (data[0] & 0x80);
    fuzz_block_surface(alpha ? formats::texel_codec::bc1_alpha : formats::texel_codec::bc1_opaque,
                       data, size);
    return 0;
}
