// Fuzz target: arbitrary bytes as an archive file, opened and tested completely (entries,
// hierarchy and, for version 2, the header checksums).
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz/walk_archive.h"
#include "verify/archive_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Archive> archive = archive_from_input(data, size);
    if (!archive)
        return 0;
    test_options options;
    options.jobs = 1; // the fuzzer wants one thread; threads are the unit tests' business
    volatile std::size_t sink = test_archive(*archive, nullptr, "", options).findings.size();
    (void)sink;
    return 0;
}
