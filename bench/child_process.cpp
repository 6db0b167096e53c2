// posix_spawn and wait4, with the child's own CPU time; and the peak memory a process reports.
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "timing.h"

child_result run_child(const std::vector<std::string>& argv)
{
    // The pointers refer into the strings of argv, which must stay unchanged until the spawn
    // returns. argv must not be empty, since its first item names the program.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // O_CLOEXEC closes both pipe ends in the child at exec; only the copy made on its standard
    // output stays open.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    // posix_spawn, not fork: the child neither copies nor waits on this process's memory.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    const auto start = bench_clock::now();
    pid_t pid = 0;
    // Returns an error number directly instead of setting errno, and looks the program up in PATH
    // when the name has no slash.
    const int failure = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        throw std::runtime_error("Could not start " + argv[0]);
    }
    ::close(pipe_fds[1]);

    child_result result;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waiting first would never finish. The end comes only because the parent has closed its
    // own write end.
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe_fds[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error("wait4 failed");
    result.seconds = seconds_since(start);
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    // The message shows the raw wait status, so on Linux exit code 2 reads as 512 and death by
    // signal 9 as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + (argv.size() > 1 ? argv[1] : std::string()) +
                                 " failed with status " + std::to_string(status));
    return result;
}

bool wait_for_all(const std::vector<pid_t>& children)
{
    bool failed = false;
    for (const pid_t pid : children) {
        int status = 0;
        // The loop goes on after a failure so that the remaining children are still waited for.
        // status is examined only when waitpid returned this child.
        failed |= ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                  WEXITSTATUS(status) != 0;
    }
    return !failed;
}

std::string own_executable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

long own_peak_rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:" && status >> value)
            return value;
        // Skips the rest of the line, so the next word read is again a key at the start of a line.
        status.ignore(4096, '\n');
    }
    throw std::runtime_error("No VmHWM in /proc/self/status");
}
