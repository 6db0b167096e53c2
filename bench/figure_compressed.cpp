// Figure 3: extracting zlib-compressed mixed content against zlib inflating the same streams.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

#include "archive/inflate.h"
#include "archive/open_archive.h"
#include "archives.h"
#include "child_process.h"
#include "extraction.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "parallel/job_count.h"
#include "timing.h"
#include "verify/archive_test.h"

namespace {

// Times the extraction of a compressed archive and sets it beside plain inflation of the same
// streams, a test of the archive, and independent processes that do the same extraction. Both
// archives are written first, and the two inflaters must agree byte for byte before any timing
// starts. Each round then takes every measurement once, so that a change in the machine's load
// touches them alike, and the samples gather in vectors with one element per round. After the last
// round the archives are removed, the samples are reduced to medians, and the printed speeds and
// ratios come from those medians.
constexpr int rounds = 5;

// CPU seconds of the calling thread alone: in an extraction run, the writer's.
double thread_cpu_seconds()
{
    timespec t{};
    // A single reading means little here: the caller takes two on the same thread and keeps the
    // difference.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// 209,715,200 bytes, the size asked for. The checks and speeds below use the sum of the stream
// sizes instead, which is what the archive really holds.
constexpr std::uint64_t content_bytes = 200ull << 20;

using inflater = bool (*)(const unsigned char*, std::size_t, unsigned char*, std::size_t);

// The blocks come from malloc, so they must go back through free; unique_ptr's default delete
// would be undefined behaviour on them.
struct free_deleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using block = std::unique_ptr<unsigned char, free_deleter>;

// Each stream into a fresh block of its own, as a plain program would.
block inflate_stream(File& file, const packed_stream& s, inflater inflate)
{
    // Held in a local until the function returns, because the inflater reads its input straight
    // from these bytes.
    const shared_bytes packed = file.map(s.offset, s.packed_size);
    // malloc does not clear the block, so no time goes into zeroing bytes that the inflater
    // overwrites anyway.
    block out(static_cast<unsigned char*>(std::malloc(s.size)));
    // The tests run from left to right, so the inflater is not called with a failed mapping or a
    // null block. Any of the three failures ends the whole figure.
    if (!packed || !out || !inflate(packed->begin, packed->length(), out.get(), s.size))
        throw std::runtime_error("A stream of the mixed archive does not inflate");
    return out;
}

// Sizes the arrays that are indexed by a stream's kind cast to int. Each kind's value must
// therefore lie in 0 to 2, and kind_names further down must keep the same order.
constexpr int kind_count = 3;

struct inflation_times {
    timed total;
    // Has to start at zero, because inflate_all adds each stream's time to it.
    double by_kind[kind_count] = {}; // wall seconds spent on the streams of each content kind
};

// Makes one pass over the streams with the given inflater. The outer watch spans the whole loop,
// clock readings included, while by_kind collects only the spans around each stream, so the three
// kinds add up to slightly less than the total wall time.
inflation_times inflate_all(File& file, const std::vector<packed_stream>& streams,
                            inflater inflate)
{
    inflation_times times;
    const stopwatch watch;
    for (const packed_stream& s : streams) {
        const auto start = bench_clock::now();
        // The returned block is dropped at the end of this statement. Its release thus falls
        // inside the timed span, and no more than one stream's output is held at a time.
        inflate_stream(file, s, inflate);
        times.by_kind[static_cast<int>(s.kind)] += seconds_since(start);
    }
    times.total = watch.elapsed();
    return times;
}

struct inflation_medians {
    timed total;
    double by_kind[kind_count];
};

// Takes the median of the total and of each kind separately. They may come from different rounds,
// so the medians by kind need not add up to the median total.
inflation_medians medians(const std::vector<inflation_times>& runs)
{
    std::vector<timed> totals;
    for (const inflation_times& r : runs)
        totals.push_back(r.total);
    inflation_medians out{median(totals), {}};
    for (int k = 0; k < kind_count; ++k) {
        std::vector<double> values;
        for (const inflation_times& r : runs)
            values.push_back(r.by_kind[k]);
        out.by_kind[k] = median(values);
    }
    return out;
}

// Wall seconds for `count` single-threaded extractions of `archive` at once, each in a process
// of its own: two of them side by side show what this machine gives two cores that share
// nothing, the ceiling for any run on two jobs.
double side_by_side(const std::string& archive, const std::string& output, int count)
{
    std::vector<pid_t> children;
    // Started before the first fork and read after the last child has been waited for, so the
    // result includes starting the processes and lasts as long as the slowest of them.
    const stopwatch watch;
    for (int i = 0; i < count; ++i) {
        // Each child writes to a path of its own, output0, output1 and so on, so that they do not
        // collide and the parent can remove them by the same names.
        const std::string mine = output + std::to_string(i);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0;
            // Nothing may escape from the child: an exception would unwind into the parent's
            // copied call stack and run benchmark code there. The exit status carries the failure
            // instead.
            try {
                extract_first_entry_point(archive, mine, 1);
            } catch (...) {
                status = 1;
            }
            // Leaves without running exit handlers or static destructors and without flushing
            // stdio, so text still buffered in the parent at the fork is not printed a second
            // time.
            std::_Exit(status);
        }
        if (pid < 0)
            throw std::runtime_error("Could not start a process for a side-by-side run");
        children.push_back(pid);
    }
    // The failure is only noted here, so that the outputs are removed before the throw.
    const bool failed = !wait_for_all(children);
    const double seconds = watch.elapsed().wall;
    for (int i = 0; i < count; ++i)
        drop_output(output + std::to_string(i));
    if (failed)
        throw std::runtime_error("A side-by-side extraction of " + archive + " failed");
    return seconds;
}

// One archive's runs for the ceiling: one job and all jobs in this process, and one and `cores`
// one-job extractions in processes of their own, taken in the same rounds.
struct ceiling_runs {
    std::vector<timed> one, all;
    std::vector<double> alone, together;
};

void ceiling_round(const std::string& archive, const std::string& output, unsigned cores,
                   std::uint64_t bytes, ceiling_runs& runs)
{
    for (const unsigned jobs : {1u, cores}) {
        // Removed before the watch starts, so that each run creates its files afresh and the
        // deletion is not timed.
        drop_output(output);
        const stopwatch watch;
        // A run that wrote too little would look fast, so the byte count is checked before its
        // time is kept.
        if (extract_first_entry_point(archive, output, jobs).bytes != bytes)
            throw std::runtime_error("The extraction of " + archive + " wrote the wrong amount");
        (jobs == 1 ? runs.one : runs.all).push_back(watch.elapsed());
    }
    drop_output(output);
    runs.alone.push_back(side_by_side(archive, output, 1));
    runs.together.push_back(side_by_side(archive, output, static_cast<int>(cores)));
}

// Independent processes share nothing, not even an address space: `cores` of them at once bound
// what a run on as many jobs can do; the share says how much of that the run reaches.
void print_ceiling(const char* archive, double bytes, const ceiling_runs& runs, unsigned cores)
{
    const timed one = median(runs.one), all = median(runs.all);
    const double alone = median(runs.alone), together = median(runs.together);
    // With 2 cores, 2.0 s alone and 2.5 s together, the ceiling is 2 * 2.0 / 2.5 = 1.6. If one job
    // takes 2.0 s and all jobs 1.4 s, the gain is 1.43 and the share 1.43 / 1.6 = 0.89, just short
    // of the goal.
    const double ceiling = cores * alone / together, gain = one.wall / all.wall;
    std::printf("   %s: --jobs 1 %.0f MB/s (%.2f s, CPU %.2f s); all %u jobs %.0f MB/s (%.2f s, "
                "CPU %.2f s), %.2f times --jobs 1; the pair: %u one-job processes at once %.2f s "
                "against one alone %.2f s, %.2f times one; share of that ceiling %.2f "
                "(goal >= 0.9: %s)\n",
                archive, megabytes_per_second(bytes, one.wall), one.wall, one.cpu, cores,
                megabytes_per_second(bytes, all.wall), all.wall, all.cpu, gain, cores, together,
                alone, ceiling, gain / ceiling, verdict(gain / ceiling >= 0.9));
}

// The fast path must give zlib's bytes, or its speed means nothing.
void check_agreement(File& file, const std::vector<packed_stream>& streams)
{
    // Both calls demand exactly s.size bytes and throw otherwise, so comparing that many bytes
    // covers both blocks whole. This runs once, outside the timed rounds.
    for (const packed_stream& s : streams) {
        const block fast = inflate_stream(file, s, inflate_exactly);
        const block reference = inflate_stream(file, s, inflate_exactly_with_zlib);
        if (std::memcmp(fast.get(), reference.get(), s.size) != 0)
            throw std::runtime_error("The inflaters disagree on the mixed archive");
    }
}

} // namespace

void figure_compressed_extraction(const scratch_dir& scratch)
{
    const std::string archive = scratch / "mixed.sga";
    const std::string output = scratch / "output";
    const std::vector<packed_stream> streams = write_mixed_archive(archive, content_bytes);
    const std::string flat = scratch / "one_directory.sga";
    const archive_totals flat_totals = write_one_directory_archive(flat);
    const std::uint64_t flat_bytes = flat_totals.bytes;
    std::uint64_t inflated = 0, packed = 0;
    double kind_bytes[kind_count] = {};
    for (const packed_stream& s : streams) {
        inflated += s.size;
        packed += s.packed_size;
        kind_bytes[static_cast<int>(s.kind)] += s.size;
    }

    const std::shared_ptr<File> file = open_mapped_file(archive.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + archive);
    check_agreement(*file, streams);

    // The run with one thread (inflating as it writes), two, and one per core.
    const unsigned cores = default_job_count();
    // One job must stay first, because extraction[0] is later read as the single-job run. The core
    // count is added only above 2, so that no count runs twice: 8 cores give 1, 2, 8, and 2 cores
    // give 1, 2.
    std::vector<unsigned> job_counts{1, 2};
    if (cores > 2)
        job_counts.push_back(cores);
    // Element j here and in writer_cpu belongs to job_counts[j]; the inner vectors grow by one
    // sample per round.
    std::vector<std::vector<timed>> extraction(job_counts.size());
    std::vector<std::vector<double>> writer_cpu(job_counts.size());
    std::vector<inflation_times> with_zlib, fast_path;
    std::vector<timed> testing;
    std::vector<double> alone, paired;
    ceiling_runs flat_runs;
    // Opened once, before the rounds, so the timed archive tests do not include opening it.
    const std::shared_ptr<Archive> opened = open_archive(file);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t j = 0; j < job_counts.size(); ++j) {
            drop_output(output);
            // Both readings are taken on this thread, which calls the extraction, so the CPU time
            // of separate inflating threads stays out of the difference. With one job the
            // inflating is part of it.
            const double writer_start = thread_cpu_seconds();
            const stopwatch watch;
            if (extract_first_entry_point(archive, output, job_counts[j]).bytes != inflated)
                throw std::runtime_error("The extraction of " + archive +
                                         " wrote the wrong amount");
            extraction[j].push_back(watch.elapsed());
            writer_cpu[j].push_back(thread_cpu_seconds() - writer_start);
        }
        drop_output(output);
        alone.push_back(side_by_side(archive, output, 1));
        paired.push_back(side_by_side(archive, output, static_cast<int>(cores)));
        ceiling_round(flat, output, cores, flat_bytes, flat_runs);
        with_zlib.push_back(inflate_all(*file, streams, inflate_exactly_with_zlib));
        fast_path.push_back(inflate_all(*file, streams, inflate_exactly));
        const stopwatch test_watch;
        const test_report report = test_archive(*opened, nullptr, "");
        testing.push_back(test_watch.elapsed());
        // The byte count matters as well as the verdict: a test that passed over some streams
        // would finish early and seem fast.
        if (!report.sound() || report.bytes != inflated)
            throw std::runtime_error("The test of " + archive + " did not find it sound");
    }
    // Only the name has to go here. On POSIX systems the contents last as long as `file` still has
    // them open or mapped.
    std::remove(archive.c_str());
    std::remove(flat.c_str());

    const double bytes = static_cast<double>(inflated);
    const inflation_medians zlib_time = medians(with_zlib), fast_time = medians(fast_path);
    const double zlib = megabytes_per_second(bytes, zlib_time.total.wall);
    const double fast = megabytes_per_second(bytes, fast_time.total.wall);
    std::printf("3. compressed extraction, %zu files of text, binary and incompressible data, "
                "%.0f MiB inflated from %.0f MiB (median of %d; MB/s of inflated bytes; load "
                "average %.2f):\n",
                streams.size(), bytes / (1 << 20), static_cast<double>(packed) / (1 << 20),
                rounds, load_average());
    std::printf("   zlib inflate of the same streams in one process, one thread, no writing: "
                "%.0f MB/s (%.2f s, CPU %.2f s)\n",
                zlib, zlib_time.total.wall, zlib_time.total.cpu);
    const timed single = median(extraction[0]);
    // Replaced in the loop by the run whose job count equals the number of cores; on a single core
    // that is the one-job run itself.
    timed best = single;
    for (std::size_t j = 0; j < job_counts.size(); ++j) {
        const timed t = median(extraction[j]);
        const double ours = megabytes_per_second(bytes, t.wall);
        std::printf("   tarnwick extraction to disk, --jobs %u%s: %.0f MB/s (%.2f s, CPU %.2f s); "
                    "%.2f times --jobs 1, %.2f times zlib\n",
                    job_counts[j], job_counts[j] == cores ? " (all cores)" : "", ours, t.wall,
                    t.cpu, single.wall / t.wall, zlib_time.total.wall / t.wall);
        if (job_counts[j] == cores)
            best = t;
        // On a loaded machine the wall time says little about scaling; the CPU does: with n
        // idle cores a run takes at least its CPU over n and at least its writer's CPU.
        const double writer = median(writer_cpu[j]);
        // For example, 3.0 s of CPU on 2 jobs gives 1.5 s per core, but a writer that needs 1.8 s
        // by itself raises the floor to 1.8 s.
        const double floor = std::max(t.cpu / job_counts[j], writer);
        std::printf("      CPU of the writing thread %.2f s of the process's %.2f s; on %u idle "
                    "cores at least %.2f s: %.2f times --jobs 1's CPU, %.2f times zlib's\n",
                    writer, t.cpu, job_counts[j], floor, single.cpu / floor,
                    zlib_time.total.cpu / floor);
    }
    std::printf("   all %u cores: %.2f times --jobs 1 (goal >= 1.8 on 2 cores: %s), %.2f times "
                "zlib (goal >= 3: %s)\n",
                cores, single.wall / best.wall, verdict(single.wall / best.wall >= 1.8),
                zlib_time.total.wall / best.wall, verdict(zlib_time.total.wall / best.wall >= 3));
    // The same rounds on both archives, so that both shares meet the same load.
    std::printf("   against the machine's ceiling (%u cores), in the same rounds:\n", cores);
    // The struct is filled by position, so the order must stay one, all, alone, together. The
    // samples come from the rounds above and nothing is run again.
    print_ceiling("this archive", bytes,
                  ceiling_runs{extraction[0], extraction[job_counts.size() - 1], alone, paired},
                  cores);
    char flat_name[160];
    // snprintf cuts the label to fit the buffer, terminator included, rather than writing past it.
    std::snprintf(flat_name, sizeof flat_name,
                  "one directory of %zu files, %.0f MB from %.0f MB, one streamed",
                  flat_totals.files, static_cast<double>(flat_bytes) / 1e6,
                  static_cast<double>(flat_totals.packed) / 1e6);
    print_ceiling(flat_name, static_cast<double>(flat_bytes), flat_runs, cores);
    std::printf("   inflater alone: tarnwick's (libdeflate, zlib fallback) %.0f MB/s, zlib %.0f "
                "MB/s; ratio %.2f; CPU %.2f s vs %.2f s, ratio %.2f\n",
                fast, zlib, fast / zlib, fast_time.total.cpu, zlib_time.total.cpu,
                zlib_time.total.cpu / fast_time.total.cpu);
    static constexpr const char* kind_names[kind_count] = {"text", "binary", "incompressible"};
    std::printf("   inflater alone by kind, tarnwick's vs zlib:");
    for (int k = 0; k < kind_count; ++k)
        std::printf("%s %s %.0f vs %.0f MB/s (%.2f)", k ? ";" : "", kind_names[k],
                    megabytes_per_second(kind_bytes[k], fast_time.by_kind[k]),
                    megabytes_per_second(kind_bytes[k], zlib_time.by_kind[k]),
                    zlib_time.by_kind[k] / fast_time.by_kind[k]);
    // The single-threaded run's inflation alone is its floor: what is left is writing.
    std::printf("\n   --jobs 1 spends %.2f s of its %.2f s in the inflater; the writing that "
                "remains is %.2f s\n",
                fast_time.total.wall, single.wall, single.wall - fast_time.total.wall);
    const timed test_time = median(testing);
    // Both speeds divide the same byte count, so their ratio is simply the extraction's wall time
    // over the test's.
    const double tested = megabytes_per_second(bytes, test_time.wall);
    const double extracted = megabytes_per_second(bytes, best.wall);
    std::printf("   archive test (every stream inflated and checked, nothing written) on %u "
                "jobs %.0f MB/s against extraction to the page cache on as many %.0f MB/s: "
                "ratio %.2f (goal >= 1: %s); CPU %.2f s\n",
                cores, tested, extracted, tested / extracted, verdict(tested >= extracted),
                test_time.cpu);
}
