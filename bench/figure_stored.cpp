// Figure 2: extracting stored files against `cp -r` of the same tree, both from the page cache.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "child_process.h"
#include "extraction.h"
#include "figures.h"
#include "io/mapped_file.h"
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

constexpr std::uint32_t chunk = 1048576;
constexpr std::size_t page = 4096;
// Where the bytes read end up, so that the reads cannot be left out.
volatile unsigned read_sum = 0;

// Reading one byte per page through a fresh view per chunk, as the extraction gets at stored
// bytes: what the views alone cost, without any writing.
double read_through_views(const std::string& path, unsigned& sink)
{
    const auto start = bench_clock::now();
    const std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + path);
    const std::uint64_t size = file->size();
    for (std::uint64_t at = 0; at + chunk <= size; at += chunk) {
        const shared_bytes bytes = file->map(at, chunk);
        if (!bytes)
            throw std::runtime_error("Could not map " + path);
        for (std::size_t i = 0; i < chunk; i += page)
            sink += bytes->begin[i];
    }
    return seconds_since(start);
}

// The same chunks copied into one reused buffer.
double read_into_buffer(const std::string& path, unsigned& sink)
{
    const auto start = bench_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Could not open " + path);
    std::vector<unsigned char> buffer(chunk);
    for (off_t at = 0;; at += chunk) {
        const ssize_t got = ::pread(fd, buffer.data(), chunk, at);
        if (got < static_cast<ssize_t>(chunk))
            break;
        for (std::size_t i = 0; i < chunk; i += page)
            sink += buffer[i];
    }
    ::close(fd);
    return seconds_since(start);
}

void print_reading(const std::string& path, std::uint64_t bytes)
{
    std::vector<double> views, buffer;
    unsigned sink = 0;
    for (int r = 0; r < rounds; ++r) {
        views.push_back(read_through_views(path, sink));
        buffer.push_back(read_into_buffer(path, sink));
    }
    const double through_views = megabytes_per_second(static_cast<double>(bytes), median(views));
    const double into_buffer = megabytes_per_second(static_cast<double>(bytes), median(buffer));
    read_sum = sink;
    std::printf("   reading that archive in 1 MiB chunks without writing: a view per chunk "
                "%.0f MB/s, pread into one buffer %.0f MB/s; ratio %.2f\n",
                through_views, into_buffer, through_views / into_buffer);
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
    print_reading(large.path, large.content_bytes);
}
