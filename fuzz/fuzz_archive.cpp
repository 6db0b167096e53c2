// Fuzz target: arbitrary bytes as an archive file, opened and walked completely.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "archive/open_archive.h"
#include "fuzz/walk_archive.h"
#include "io/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<Archive> archive;
    try {
        archive = open_archive(make_memory_file(std::vector<unsigned char>(data, data + size)));
    } catch (const std::runtime_error&) {
        return 0; // refused with a message: the expected answer to most inputs
    }
    volatile std::uint64_t sink = walk_archive(*archive);
    (void)sink;
    return 0;
}
