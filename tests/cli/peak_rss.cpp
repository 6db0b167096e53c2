// peak_rss REPORT PROGRAM [ARGS...]: runs PROGRAM and writes the most memory it held at once
// (KiB, resident) to the file REPORT, then ends as PROGRAM ended.
//
// A process forked from a test inherits the test's resident pages, and the kernel counts them
// in the child's peak when it execs: a test that has grown (a sanitizer's quarantine of freed
// memory, say) would be measured instead of the program. This small process starts the program
// from its own small image, so the peak is the program's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 127;
    const pid_t child = ::fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 127;
    }
    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr || std::fprintf(report, "%ld\n", usage.ru_maxrss) < 0 ||
        std::fclose(report) != 0)
        return 127;
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
