// Figure 10: how test, extract and grep scale with their jobs, each against the machine's
// ceiling measured in the same rounds: N one-job processes at once, each over a directory of
// its own, against one such process alone.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "archives.h"
#include "child_process.h"
#include "figures.h"
#include "parallel/job_count.h"
#include "timing.h"

namespace {

// Runs tarnwick-cli as separate processes and turns their wall times into a speed-up, a ceiling
// and a share for each command. figure_scaling builds one archive, command_line makes the
// arguments for a run, and run_together starts the processes and waits for them. The times collect
// in one curve per command, indexed by job count, and only their medians are printed. Output is
// dropped before each timed run, outside the timed stretch.
constexpr int rounds = 3;

pid_t start_quietly(const std::vector<std::string>& argv)
{
    // posix_spawn wants an array of non-const pointers ending in a null one. The pointers borrow
    // the strings in argv, which outlive the call, and the strings are not written to.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is silenced; standard error stays inherited, so a failing command's
    // message still shows.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno. args[0] is used as a path, with no search
    // through PATH.
    const int failure = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw std::runtime_error("Could not start " + argv[0]);
    return pid;
}

// Wall seconds from starting every command at once to the end of the last; any command that
// does not exit with 0 fails the figure.
double run_together(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<pid_t> children;
    const stopwatch watch;
    for (const auto& argv : commands)
        children.push_back(start_quietly(argv));
    // The clock is read only after the wait, so the time covers the slowest process.
    const bool failed = !wait_for_all(children);
    const double seconds = watch.elapsed().wall;
    if (failed)
        throw std::runtime_error("A run of " + commands.front()[1] + " failed");
    return seconds;
}

// The order matters: the values index command_names and the curves, and the last ratio in the
// report takes test as 0 and grep as 2.
enum class command { test, extract, grep };
const char* const command_names[] = {"test", "extract", "grep"};

std::string directory_name(unsigned d)
{
    // Pads with zeros to six digits: 7 gives "dir000007".
    char name[32];
    std::snprintf(name, sizeof name, "dir%06u", d);
    return name;
}

// The command over the whole archive with `jobs` jobs, or over directory `d` alone with one.
std::vector<std::string> command_line(command c, const std::string& archive,
                                      const std::string& output, unsigned jobs, int d = -1)
{
    // For example, extract with one job over directory 3 becomes: extract -j 1 ARCHIVE
    // data/dir000003 -o OUTPUT/dir000003.
    std::vector<std::string> argv{TARNWICK_CLI_PATH, command_names[static_cast<int>(c)], "-j",
                                  std::to_string(jobs), archive};
    const std::string directory = d < 0 ? std::string() : directory_name(static_cast<unsigned>(d));
    switch (c) {
    case command::test:
        if (d >= 0)
            argv.push_back("data/" + directory);
        break;
    case command::extract:
        if (d >= 0)
            argv.push_back("data/" + directory);
        // Each one-directory run gets an output directory of its own, so that processes running
        // together do not write to the same place. The output path must already end in a slash.
        argv.insert(argv.end(), {"-o", output + (d >= 0 ? directory : std::string("all"))});
        break;
    case command::grep:
        // The needle comes before the path pattern, and the pattern has no "data/" in front,
        // unlike the paths for test and extract.
        argv.push_back(scaling_needle);
        if (d >= 0)
            argv.push_back(directory + "/*");
        break;
    }
    return argv;
}

// The outer index of whole and together is the position in job_counts, not the count itself; each
// inner vector gains one time per round.
struct curve {
    std::vector<std::vector<double>> whole;    // per job count: the whole archive with as many jobs
    std::vector<std::vector<double>> together; // per job count N: N one-job processes at once
    std::vector<double> alone;                 // one one-job process over one directory
};

} // namespace

void figure_scaling(const scratch_dir& scratch)
{
    const unsigned cores = default_job_count();
    // At least one directory per core, because process d below works on directory d and d goes up
    // to cores - 1.
    const unsigned directories = std::max(15u, cores);
    const std::string archive = scratch / "scaling.sga";
    const std::string output = scratch / "scaling-output/";
    const archive_totals totals = write_scaling_archive(archive, directories);
    std::vector<unsigned> job_counts;
    // Gives rising counts without repeats that end with the core count: 6 cores give 1, 2, 4, 6
    // and 8 cores give 1, 2, 4, 8. The report relies on 1 being first and cores being last.
    for (const unsigned j : {1u, 2u, 4u, 8u, cores})
        if (j <= cores && std::find(job_counts.begin(), job_counts.end(), j) == job_counts.end())
            job_counts.push_back(j);
    const double load_at_start = load_average();

    curve curves[3];
    for (curve& c : curves) {
        c.whole.resize(job_counts.size());
        c.together.resize(job_counts.size());
    }
    // Each round measures every command at every count, so that all meet the same load.
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            const auto c = static_cast<command>(k);
            curve& mine = curves[k];
            for (std::size_t j = 0; j < job_counts.size(); ++j) {
                drop_output(output);
                mine.whole[j].push_back(run_together({command_line(c, archive, output, job_counts[j])}));
            }
            drop_output(output);
            mine.alone.push_back(run_together({command_line(c, archive, output, 1, 0)}));
            for (std::size_t j = 0; j < job_counts.size(); ++j) {
                std::vector<std::vector<std::string>> each;
                for (unsigned d = 0; d < job_counts[j]; ++d)
                    each.push_back(command_line(c, archive, output, 1, static_cast<int>(d)));
                drop_output(output);
                mine.together[j].push_back(run_together(each));
            }
        }
    }
    drop_output(output);
    std::remove(archive.c_str());

    std::printf("10. scaling with the jobs: a version 7 archive of %u directories of the same "
                "%zu zlib files (%.0f MB inflated from %.0f MB), %u cores this process may use, "
                "tarnwick-cli run as a user runs it; median of %d rounds; load average %.2f at "
                "start, %.2f at end\n",
                directories, totals.files / directories, static_cast<double>(totals.bytes) / 1e6,
                static_cast<double>(totals.packed) / 1e6, cores, rounds, load_at_start,
                load_average());
    std::printf("   each count N: the whole archive with -j N, its speed-up over -j 1; the "
                "ceiling: N one-job processes at once, one directory each, against one alone; "
                "the share is the speed-up over the ceiling\n");
    double single[3] = {};
    for (int k = 0; k < 3; ++k) {
        const curve& mine = curves[k];
        const double one = median(mine.whole[0]);
        const double alone = median(mine.alone);
        single[k] = one;
        std::printf("   %-7s -j 1 %.2f s (one directory alone %.3f s)", command_names[k], one,
                    alone);
        // Stays 1 on a single core, where there is no larger count to compare.
        double last_share = 1;
        for (std::size_t j = 1; j < job_counts.size(); ++j) {
            const unsigned n = job_counts[j];
            const double t = median(mine.whole[j]);
            const double gain = one / t;
            // N processes do N directories of work, which one process would need n * alone for.
            // With n = 8, alone = 1 s and together = 1.25 s the ceiling is 6.4; a whole run going
            // from 15 s to 2.5 s gains 6, a share of 0.94.
            const double ceiling = n * alone / median(mine.together[j]);
            last_share = gain / ceiling;
            std::printf("; -j %u %.2f s: %.2fx, ceiling %.2fx, share %.2f", n, t, gain, ceiling,
                        last_share);
        }
        std::printf("\n           all %u jobs: share %.2f of the ceiling (goal >= 0.9: %s)\n",
                    cores, last_share, verdict(last_share >= 0.9));
    }
    const double grep_cost = single[2] / single[0];
    std::printf("   grep -j 1 against test -j 1: %.2f times as long (goal <= 1.3: %s)\n",
                grep_cost, verdict(grep_cost <= 1.3));
}
