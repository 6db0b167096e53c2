// Fuzz target: arbitrary bytes as an archive file, opened and walked completely.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz/walk_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Archive> archive = archive_from_input(data, size);
    if (!archive)
        return 0;
    volatile std::uint64_t sink = walk_archive(*archive);
    (void)sink;
    return 0;
}
