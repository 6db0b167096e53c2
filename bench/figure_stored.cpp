// Figure 2: extracting stored files against `cp -r` of the same tree, both from the page cache.
#include <cstdio>
#include <stdexcept>

#include "child_process.h"
#include "extraction.h"
#include "figures.h"
#include "timing.h"

namespace {

constexpr int rounds = 5;

struct race_result {
    timed tarnwick;
    timed cp;
};

// The archive is extracted once to make the tree that cp copies, so both produce the same
// files. Rounds alternate the two, each into an emptied output with nothing left to write back.
race_result race(const std::string& archive, const std::string& source,
                 const std::string& output, std::uint64_t bytes)
{
    if (extract_first_entry_point(archive, source).bytes != bytes)
        throw std::runtime_error("The extraction of " + archive + " wrote the wrong amount");
    std::vector<timed> tarnwick, cp;
    for (int r = 0; r < rounds; ++r) {
        drop_output(output);
        const stopwatch watch;
        const extract_counts counts = extract_first_entry_point(archive, output);
        tarnwick.push_back(watch.elapsed());
        if (counts.bytes != bytes)
            throw std::runtime_error("The extraction of " + archive + " wrote the wrong amount");

        drop_output(output);
        const child_result copy = run_child({"cp", "-r", source, output});
        cp.push_back({copy.seconds, copy.cpu_seconds});
        if (tree_bytes(output) != bytes)
            throw std::runtime_error("cp -r of " + source + " copied the wrong amount");
    }
    drop_output(output);
    drop_output(source);
    return {median(tarnwick), median(cp)};
}

void print(const char* label, std::uint64_t bytes, const race_result& r)
{
    const double ours = megabytes_per_second(static_cast<double>(bytes), r.tarnwick.wall);
    const double theirs = megabytes_per_second(static_cast<double>(bytes), r.cp.wall);
    std::printf("   %s (%.2f GiB): tarnwick %.0f MB/s (%.2f s), cp -r %.0f MB/s (%.2f s); "
                "ratio %.2f (goal >= 0.8: %s); CPU %.2f s vs %.2f s, ratio %.2f\n",
                label, static_cast<double>(bytes) / (1u << 30), ours, r.tarnwick.wall, theirs,
                r.cp.wall, ours / theirs, verdict(ours / theirs >= 0.8), r.tarnwick.cpu, r.cp.cpu,
                r.cp.cpu / r.tarnwick.cpu);
}

} // namespace

void figure_stored_extraction(const scratch_dir& scratch, shared_archives& archives)
{
    std::printf("2. stored extraction into %s (median of %d, sources in the page cache):\n",
                scratch.path().c_str(), rounds);
    std::fflush(stdout);

    const stored_archive& tree = archives.file_tree();
    print("10k files of ~100 KiB", tree.content_bytes,
          race(tree.path, scratch / "source", scratch / "output", tree.content_bytes));
    std::fflush(stdout);

    const stored_archive& large = archives.one_large_file();
    print("one 1 GiB file", large.content_bytes,
          race(large.path, scratch / "source", scratch / "output", large.content_bytes));
}
