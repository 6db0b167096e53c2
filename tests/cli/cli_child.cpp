/*
 * Runs the command-line program as a child process under chosen resource limits and gathers what
 * it printed and how it ended. The child sets up its descriptors, limits and user between fork and
 * exec, and the parent reads standard output to its end before reaping. Standard error goes to an
 * unlinked temporary file, so the parent has just one pipe to read and neither process can block
 * on a second.
 */
#include "tests/cli/cli_child.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cli_test {

namespace {

// For the forked child: a limit that cannot be set ends it with 126, so the program never runs
// without it.
void limit(int resource, std::uint64_t soft, std::uint64_t hard)
{
    const rlimit value{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    if (::setrlimit(resource, &value) != 0)
        ::_exit(126);
}

// Reads to end of file; an interrupted read is retried, and another error returns what came so
// far.
std::string drain(int fd)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    return text;
}

} // namespace

child_result run_child(const std::vector<std::string>& args, const child_setup& setup)
{
    std::vector<std::string> words{TARNWICK_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    char err_template[] = "/tmp/tarnwick-cli-err-XXXXXX";
    const int err = ::mkstemp(err_template);
    int out[2] = {-1, -1};
    if (err < 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return {};
    ::unlink(err_template);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int target = setup.stdout_path.empty()
                               ? out[1]
                               : ::open(setup.stdout_path.c_str(),
                                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (in < 0 || target < 0 || ::dup2(in, 0) < 0 || ::dup2(target, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(127);
        limit(RLIMIT_CPU, setup.cpu_seconds, setup.cpu_seconds);
        if (setup.open_files)
            limit(RLIMIT_NOFILE, *setup.open_files, *setup.open_files);
        // Lowers the soft limit alone, so the program may still raise it up to the hard one.
        if (setup.soft_open_files) {
            rlimit now{};
            ::getrlimit(RLIMIT_NOFILE, &now);
            limit(RLIMIT_NOFILE, *setup.soft_open_files, now.rlim_max);
        }
        if (setup.file_size)
            limit(RLIMIT_FSIZE, *setup.file_size, *setup.file_size);
        if (setup.address_space)
            limit(RLIMIT_AS, *setup.address_space, *setup.address_space);
        // Groups go first, since after setuid the process may no longer change them.
        if (setup.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    child_result result;
    if (child < 0) {
        ::close(out[0]);
        ::close(err);
        return result;
    }
    // Waiting first could hang: a child that fills the pipe blocks until someone reads.
    result.out = drain(out[0]);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.peak_kib = usage.ru_maxrss;
    ::lseek(err, 0, SEEK_SET);
    // The child's writes moved the file offset both processes share, hence the rewind.
    result.err = drain(err);
    ::close(err);
    return result;
}

} // namespace cli_test
