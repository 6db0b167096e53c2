// tarnwick-cli told to end mid-run, or writing past a file-size limit: no temporary is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../extract/run_fixture.h"
#include "../extract/sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;

// Starts the tool with standard error into `err`, the usual handling of every signal (whatever
// the test runner inherited) and, when given, a file-size limit.
pid_t start_cli(const std::vector<std::string>& args, const std::string& err,
                rlim_t file_limit = RLIM_INFINITY)
{
    // The pointers lead into args, which outlives the exec. The list is made before the fork,
    // leaving the child little to do but system calls.
    std::vector<char*> argv{const_cast<char*>(TARNWICK_CLI)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // An ignored signal stays ignored across exec: under a runner started with SIGHUP ignored, the
    // tool would otherwise not be ended by it.
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
        ::signal(number, SIG_DFL);
    if (file_limit != RLIM_INFINITY) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers the soft limit alone; the hard one stays as getrlimit reported it.
        limit.rlim_cur = file_limit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The copies dup2 makes do not inherit O_CLOEXEC, so descriptors 0, 1 and 2 survive the exec
    // while these originals close.
    const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execv(TARNWICK_CLI, argv.data());
    ::_exit(127);
}

// Returns the raw wait status, not an exit code, because callers must tell an exit from an end by
// signal.
int wait_for(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Every name below `root` that is a temporary of a run.
std::vector<std::string> temporaries(const std::string& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().ends_with(".part"))
            found.push_back(entry.path().string());
    return found;
}

// Writing past the limit raises SIGXFSZ, which ends a process by default, and start_cli restores
// that default. A normal exit with the EFBIG message therefore shows that the tool deals with the
// signal itself.
TEST(CliSignals, AFileSizeLimitIsAFailedWriteWithAMessage)
{
    scratch_dir scratch;
    const std::string archive = scratch / "fixture.sga";
    sga_test::write_file(archive, sga_test::build_archive(sample_archive()));
    const std::string dest = scratch / "out";

    // Below the 70000 bytes of data/packed.bin.
    const int status = wait_for(start_cli({"extract", "-j", "1", archive, "-o", dest},
                                          scratch / "err.txt", 65536));

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(scratch / "err.txt"),
              "tarnwick-cli: Could not write 70000 bytes at 0 for " + dest +
                  "/data/packed.bin: " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(temporaries(dest), std::vector<std::string>{});
}

// One entry large enough that its inflation takes a while: the signal arrives while it is
// being written under its temporary name.
class CliEndingSignals : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        // Shared by the three signals, so the 24 MiB entry is generated and compressed once.
        scratch = new scratch_dir;
        sga_test::ArchiveSpec recipe{.entry_points = {{.name = "data", .root = {.files = {
            {.name = "big.bin", .content = pattern(24u << 20), .storage = sga_test::Storage::zlib}}}}}};
        sga_test::write_file(*scratch / "big.sga", sga_test::build_archive(recipe));
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    static scratch_dir* scratch;
};

scratch_dir* CliEndingSignals::scratch = nullptr;

TEST_P(CliEndingSignals, RemoveTheTemporaryAndEndByTheSignal)
{
    const int number = GetParam();
    // A destination for each signal, such as out2 for SIGINT, made and watched before the tool
    // starts so that no creation is missed.
    const std::string dest = *scratch / ("out" + std::to_string(number));
    fs::create_directory(dest);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dest.c_str(), IN_CREATE), 0);

    const pid_t pid = start_cli({"extract", *scratch / "big.sga", "data/big.bin", "-o", dest},
                                *scratch / "err.txt");
    bool staged = false;
    // Room for one event with the longest file name, aligned for the cast below.
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd ready{watch, POLLIN, 0};
    // Events for other names keep the loop going; 20 seconds without any event end it with staged
    // still false.
    while (!staged && ::poll(&ready, 1, 20000) == 1) {
        const ssize_t got = ::read(watch, events, sizeof events);
        // One read can return several events, each as long as its header plus the padded name that
        // len counts.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            staged = staged || (event->len && std::string(event->name).ends_with(".part"));
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::kill(pid, number);
    const int status = wait_for(pid);
    ::close(watch);

    ASSERT_TRUE(staged) << "no temporary appeared";
    // Exiting with a status would hide from a calling shell that the run was interrupted; the tool
    // has to clean up and still die of the signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), number) << "a shell reports 128 + the signal's number";
    EXPECT_EQ(names_in(dest), std::vector<std::string>{});
    EXPECT_EQ(read_file(*scratch / "err.txt"), "");
}

// The abbreviated names INT, TERM and HUP become the suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Signals, CliEndingSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
