// Figure 5: peak resident memory of an extraction, measured on a child process of its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archives.h"
#include "child_process.h"
#include "content.h"
#include "extract/inflate_ahead.h"
#include "figures.h"
#include "parallel/job_count.h"

namespace {

constexpr double kib_per_mib = 1024;

struct peaks {
    double idle_mib;
    double extracting_mib;
};

// The same program twice: once only opening the archive and listing its first directory (its
// idle size with that archive open), once extracting it.
peaks measure(const std::string& archive, const std::string& output, unsigned jobs = 0)
{
    const std::string self = own_executable();
    const child_result idle = run_child({self, "--child", "idle", archive});
    drop_output(output);
    const child_result extracting =
        run_child({self, "--child", "extract", archive, output, std::to_string(jobs)});
    drop_output(output);
    return {std::stod(idle.output) / kib_per_mib, std::stod(extracting.output) / kib_per_mib};
}

// Growth above idle; a peak a few pages below the idle one (accounting noise) is no growth.
double above(double peak, double idle)
{
    return std::max(0.0, peak - idle);
}

} // namespace

void figure_memory(const scratch_dir& scratch, shared_archives& archives)
{
    const std::string archive = scratch / "compressed_entry.sga";
    const std::string output = scratch / "output";
    std::printf("5. peak resident memory (VmHWM of a child process; idle = the same program "
                "with the archive open and listed):\n");
    std::fflush(stdout);

    const peaks tree = measure(archives.file_tree().path, output);
    std::printf("   stored, 10k files of ~100 KiB: idle %.1f MiB, extracting %.1f MiB; "
                "%.1f MiB above idle (goal < 64: %s)\n",
                tree.idle_mib, tree.extracting_mib, above(tree.extracting_mib, tree.idle_mib),
                verdict(above(tree.extracting_mib, tree.idle_mib) < 64));
    std::fflush(stdout);

    const peaks large = measure(archives.one_large_file().path, output);
    std::printf("   stored, one 1 GiB file: idle %.1f MiB, extracting %.1f MiB; %.1f MiB above "
                "idle (goal < 64: %s)\n",
                large.idle_mib, large.extracting_mib, above(large.extracting_mib, large.idle_mib),
                verdict(above(large.extracting_mib, large.idle_mib) < 64));
    std::fflush(stdout);

    constexpr std::size_t entry = std::size_t{256} << 20;
    write_single_file_archive(archive, make_mixed_content(entry, 6), sga_test::Storage::zlib);
    const double packed_mib =
        static_cast<double>(std::filesystem::file_size(archive)) / (1 << 20);
    const peaks compressed = measure(archive, output);
    // Its packed bytes are too many to read at once, so it streams through a few 1 MiB windows
    // and never lies in memory whole.
    const double grown = above(compressed.extracting_mib, compressed.idle_mib);
    std::printf("   one compressed entry of 256 MiB (archive %.0f MiB): idle %.1f MiB, extracting "
                "%.1f MiB; %.1f MiB above idle (goal: at most the entry + 16: %s)\n",
                packed_mib, compressed.idle_mib, compressed.extracting_mib, grown,
                verdict(grown <= 256 + 16));
    std::remove(archive.c_str());
    std::fflush(stdout);

    // A run's blocks for inflated and packed bytes stay within run_buffer_limit: those
    // inflated ahead, one packed stream per worker, the writer's own entry and packed stream.
    const std::string mixed = scratch / "mixed_memory.sga";
    const std::vector<packed_stream> streams = write_mixed_archive(mixed, 200ull << 20);
    const unsigned jobs = default_job_count();
    for (unsigned j : {1u, jobs}) {
        const double bound = static_cast<double>(run_buffer_limit(j)) / (1 << 20);
        const peaks run = measure(mixed, output, j);
        std::printf("   compressed, %zu entries of up to 4 MiB (200 MiB), --jobs %u: idle %.1f "
                    "MiB, extracting %.1f MiB; %.1f MiB above idle (stated bound for %u jobs "
                    "%.0f MiB: %s)\n",
                    streams.size(), j, run.idle_mib, run.extracting_mib,
                    above(run.extracting_mib, run.idle_mib), j, bound,
                    verdict(above(run.extracting_mib, run.idle_mib) <= bound));
        std::fflush(stdout);
    }
    std::remove(mixed.c_str());
}
