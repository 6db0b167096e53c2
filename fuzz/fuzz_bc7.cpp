// Fuzz target: BC7 surfaces: every mode, partition and index width that arbitrary bytes pick.
#include "fuzz/block_surface_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_block_surface(formats::texel_codec::bc7, data, size);
    return 0;
}
