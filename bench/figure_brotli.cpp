// Figure 7: extracting version 10 Brotli entries against Debian's `brotli -d` decoding the same
// streams one by one, and what the per-file CRC-32s add to the archive test.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "content.h"
#include "extraction.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "parallel/job_count.h"
#include "timing.h"
#include "verify/archive_test.h"

namespace {

// Builds one tree of Brotli files, writes it as an archive with and one without per-file CRC-32s,
// and copies each packed stream into a file of its own. Each round then times the extraction, the
// brotli program over the loose streams, and the test of both archives. The medians over the
// rounds feed the printed ratios. All inputs are made before the first round and deleted after the
// last, so neither step is timed.
constexpr int rounds = 3;

// Content in MiB; TARNWICK_BENCH_BROTLI_MIB makes a quick run on a busy machine.
std::uint64_t content_bytes()
{
    const char* mib = std::getenv("TARNWICK_BENCH_BROTLI_MIB");
    // An unset, zero, negative or non-numeric value falls back to 128, which the shift turns into
    // 134,217,728 bytes.
    const long value = mib ? std::atol(mib) : 0;
    return static_cast<std::uint64_t>(value > 0 ? value : 128) << 20;
}

// Text, binary and incompressible files of assorted sizes, as in the zlib figure, each kept as a
// Brotli stream; the streams are also written one per file for the reference.
struct brotli_archive {
    // Both totals are summed from the size fields in the built archive's records, not from the
    // tree it was made of.
    std::uint64_t inflated = 0, packed = 0;
    std::vector<std::string> stream_files;
};

sga_test::DirSpec brotli_tree(std::uint64_t total)
{
    struct group {
        const char* directory;
        content_kind kind;
        std::uint64_t share_percent, min_size, max_size;
    };
    static constexpr group groups[] = {
        {"scripts", content_kind::text, 35, 2048, 262144},
        {"models", content_kind::binary, 40, 65536, 4194304},
        {"textures", content_kind::incompressible, 25, 262144, 4194304},
    };
    // The fixed seed gives the same names, sizes and contents on each run with the same total.
    bench_random random(7);
    sga_test::DirSpec root;
    for (const group& g : groups) {
        sga_test::DirSpec dir{.name = g.directory};
        // The shares add up to 100. Of 134,217,728 bytes, text gets 35%, rounded down to
        // 46,976,204.
        const std::uint64_t target = total * g.share_percent / 100;
        for (std::uint64_t bytes = 0; bytes < target;) {
            // The last file is cut to what is left, so a group meets its target exactly and that
            // file may be smaller than min_size.
            const auto size = static_cast<std::size_t>(
                std::min(random.between(g.min_size, g.max_size), target - bytes));
            bytes += size;
            dir.files.push_back({.name = "f" + std::to_string(dir.files.size()),
                                 .content = make_content(g.kind, size, random.next()),
                                 .storage = sga_test::Storage::brotli});
        }
        root.dirs.push_back(std::move(dir));
    }
    return root;
}

brotli_archive write_brotli_archives(const sga_test::DirSpec& root, const std::string& path,
                                     const std::string& without_crcs,
                                     const std::string& streams)
{
    sga_test::ArchiveSpec recipe{.version = 10, .entry_points = {{"data", root}}};
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    sga_test::write_file(path, built);
    // The recipe is built a second time with only this switch changed, so the two archives hold
    // the same files and differ in their checksums.
    recipe.crc32s = false;
    sga_test::write_file(without_crcs, sga_test::build_archive(recipe));

    brotli_archive out;
    std::filesystem::create_directories(streams);
    // Reads a 32-bit little-endian field, starting from its highest byte: the bytes 00 01 00 00
    // give 256. The checked access throws if a field lies outside the image.
    const auto field = [&](std::uint64_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | built.bytes.at(at + static_cast<unsigned>(i));
        return v;
    };
    for (std::size_t i = 0; i < built.files.size(); ++i) {
        const std::uint64_t record = built.in_data_header(built.files[i]);
        const std::uint32_t packed = field(record + built.layout.file_packed_size);
        out.packed += packed;
        out.inflated += field(record + built.layout.file_size_field);
        // Cuts the packed bytes straight out of the image, so the reference decodes the very
        // streams that the archive holds.
        const auto begin = built.bytes.begin() + static_cast<std::ptrdiff_t>(built.file_data[i]);
        const std::string name = streams + "/" + std::to_string(i) + ".br";
        sga_test::write_file(name, sga_test::byte_buffer(begin, begin + packed));
        out.stream_files.push_back(name);
    }
    return out;
}

double children_cpu_seconds()
{
    // This counts only children that have been waited for, so a caller takes the difference of two
    // readings around its own child.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// `brotli -d` over every stream in one process, each written to a file of its own as an
// extraction writes them.
timed reference_run(const brotli_archive& archive)
{
    // The -k option keeps the streams for the next round, and -f lets an output file be
    // overwritten.
    std::vector<char*> args{const_cast<char*>("brotli"), const_cast<char*>("-d"),
                            const_cast<char*>("-f"), const_cast<char*>("-k")};
    for (const std::string& f : archive.stream_files)
        args.push_back(const_cast<char*>(f.c_str()));
    args.push_back(nullptr);
    // Read before the fork, so that the later difference covers this child alone.
    const double cpu_before = children_cpu_seconds();
    const bench_clock::time_point start = bench_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp("brotli", args.data());
        // Reached only if the program could not be started. _Exit leaves the output buffers copied
        // from the parent unflushed, so nothing is printed twice.
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("brotli -d failed (is the brotli package installed?)");
    // The wait above has already added the child to the total of reaped children, so its CPU time
    // is complete here.
    timed t{seconds_since(start), children_cpu_seconds() - cpu_before};
    // Strips the three characters of ".br" to get the decoded file's name: "12.br" was written as
    // "12". The times are already taken, so the deletion costs nothing.
    for (const std::string& f : archive.stream_files)
        std::remove(f.substr(0, f.size() - 3).c_str());
    return t;
}

timed test_once(const std::string& path)
{
    // Opened before the stopwatch starts, so only the test itself is measured.
    const std::shared_ptr<Archive> archive = open_archive(open_mapped_file(path.c_str()));
    const stopwatch watch;
    const test_report report = test_archive(*archive, nullptr, "");
    const timed t = watch.elapsed();
    // Any finding makes the run fail, since the time of a test that met a problem could not be
    // compared with the others.
    if (!report.sound() || !report.findings.empty())
        throw std::runtime_error("The test of " + path + " did not find it sound");
    return t;
}

} // namespace

void figure_brotli_extraction(const scratch_dir& scratch)
{
    const std::string archive_path = scratch / "brotli.sga";
    const std::string bare_path = scratch / "brotli-no-crc.sga";
    const std::string streams = scratch / "brotli-streams";
    const std::string output = scratch / "brotli-output";
    const brotli_archive archive = write_brotli_archives(brotli_tree(content_bytes()),
                                                         archive_path, bare_path, streams);

    const unsigned cores = default_job_count();
    std::vector<timed> one_job, all_jobs, reference, tested, tested_bare;
    for (int r = 0; r < rounds; ++r) {
        for (unsigned jobs : {1u, cores}) {
            // The old output goes before the stopwatch starts, so each run writes into a cleared
            // place and the deletion is not timed.
            drop_output(output);
            const stopwatch watch;
            // The byte count must match the total from the records, so a run that skipped files
            // cannot pass as a fast one.
            if (extract_first_entry_point(archive_path, output, jobs).bytes != archive.inflated)
                throw std::runtime_error("The Brotli extraction wrote the wrong amount");
            (jobs == 1 ? one_job : all_jobs).push_back(watch.elapsed());
        }
        drop_output(output);
        reference.push_back(reference_run(archive));
        tested.push_back(test_once(archive_path));
        tested_bare.push_back(test_once(bare_path));
    }
    std::remove(archive_path.c_str());
    std::remove(bare_path.c_str());
    std::filesystem::remove_all(streams);

    const double bytes = static_cast<double>(archive.inflated);
    const timed ours = median(one_job), all = median(all_jobs), theirs = median(reference);
    std::printf("7. Brotli extraction, %zu version 10 entries of text, binary and incompressible "
                "data, %.0f MiB decoded from %.0f MiB (median of %d; MB/s of decoded bytes; load "
                "average %.2f):\n",
                archive.stream_files.size(), bytes / (1 << 20),
                static_cast<double>(archive.packed) / (1 << 20), rounds, load_average());
    std::printf("   brotli -d of the same streams one by one, each to a file: %.0f MB/s (%.2f s, "
                "CPU %.2f s)\n",
                megabytes_per_second(bytes, theirs.wall), theirs.wall, theirs.cpu);
    // Compares CPU rather than wall time, so other load on the machine matters less. With 1.2 s
    // for brotli and 1.0 s here the ratio is 1.20 and the goal is met.
    std::printf("   tarnwick extraction, --jobs 1: %.0f MB/s (%.2f s, CPU %.2f s); per core "
                "%.2f times brotli -d by CPU (goal >= 1: %s)\n",
                megabytes_per_second(bytes, ours.wall), ours.wall, ours.cpu,
                theirs.cpu / ours.cpu, verdict(theirs.cpu >= ours.cpu));
    // CPU time over wall time is the average number of busy cores: 3.6 s of CPU within 1.0 s is
    // 3.60.
    std::printf("   tarnwick extraction, --jobs %u (all cores): %.0f MB/s (%.2f s, CPU %.2f s); "
                "%.2f times --jobs 1, cores busy %.2f of %u\n",
                cores, megabytes_per_second(bytes, all.wall), all.wall, all.cpu,
                ours.wall / all.wall, all.cpu / all.wall, cores);
    // CPU times of 1.05 s with checksums and 1.00 s without print as 5.0% added, within the limit
    // of 10%.
    const timed with = median(tested), without = median(tested_bare);
    std::printf("   archive test with per-file CRC-32s %.2f s (CPU %.2f s), without %.2f s (CPU "
                "%.2f s): the CRC-32s add %.1f%% of CPU (goal <= 10%%: %s)\n",
                with.wall, with.cpu, without.wall, without.cpu,
                100 * (with.cpu / without.cpu - 1), verdict(with.cpu <= 1.1 * without.cpu));
}
