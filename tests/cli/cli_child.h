// tarnwick-cli run as a child process whose surroundings a test chooses: where its standard
// output goes, and the limits it starts under. For the tests of failing systems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli_test {

struct child_setup {
    // A file that standard output is opened to for writing ("/dev/full", a file on a small file
    // system); empty: a pipe that the run's `out` collects.
    std::string stdout_path{};
    std::optional<std::uint64_t> open_files{}; // RLIMIT_NOFILE, soft and hard alike
    std::optional<std::uint64_t> soft_open_files{}; // RLIMIT_NOFILE, soft only
    std::optional<std::uint64_t> file_size{}; // RLIMIT_FSIZE
    std::optional<std::uint64_t> address_space{}; // RLIMIT_AS
    unsigned cpu_seconds = 120;               // RLIMIT_CPU: a hang ends as a failed run
    // Run as a user without privileges (nobody) when the tests run as root, whose reads no
    // permission stops; where that cannot be, the run fails with status 126.
    bool unprivileged = false;
};

struct child_result {
    int status = -1; // the exit status; -1 when it did not exit by itself
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
    long peak_kib = 0;
};

child_result run_child(const std::vector<std::string>& args, const child_setup& setup = {});

} // namespace cli_test
