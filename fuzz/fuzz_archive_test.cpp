// Fuzz target: arbitrary bytes as an archive file, opened and tested completely (entries,
// hierarchy and, for version 2, the header checksums).
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "archive/open_archive.h"
#include "io/memory_file.h"
#include "verify/archive_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<Archive> archive;
    try {
        archive = open_archive(make_memory_file(std::vector<unsigned char>(data, data + size)));
    } catch (const std::runtime_error&) {
        return 0; // refused with a message: the expected answer to most inputs
    }
    test_options options;
    options.jobs = 1; // the fuzzer wants one thread; threads are the unit tests' business
    volatile std::size_t sink = test_archive(*archive, nullptr, "", options).findings.size();
    (void)sink;
    return 0;
}
