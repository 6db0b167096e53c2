// Fuzz target: the fast inflater must give zlib's bytes, or zlib's failure, for any input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first three bytes choose the expected output length (up to 1 MiB - 1).
    const std::size_t out_length = data[0] | data[1] << 8 | (data[2] & 0x0F) << 16;
    const unsigned char* in = data + 3;
    const std::size_t in_length = size - 3;

    // Left uninitialised: both inflaters must write every byte they report.
    std::unique_ptr<unsigned char[]> fast(new unsigned char[out_length + 1]);
    std::unique_ptr<unsigned char[]> reference(new unsigned char[out_length + 1]);
    const bool fast_ok = inflate_exactly(in, in_length, fast.get(), out_length);
    const bool reference_ok = inflate_exactly_with_zlib(in, in_length, reference.get(), out_length);
    if (fast_ok != reference_ok)
        std::abort();
    if (fast_ok && std::memcmp(fast.get(), reference.get(), out_length) != 0)
        std::abort();
    return 0;
}
