// Fuzz target: BC3 surfaces.
#include "fuzz/block_surface_fuzz.h"

// Unlike the BC1 target, no input bit picks a variant.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_block_surface(formats::texel_codec::bc3, data, size);
    return 0;
}
