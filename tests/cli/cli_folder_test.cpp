// A folder of archives whose members fail: damaged, unreadable, beyond the descriptor limit,
// rewritten during a run. Every command that uses the folder says so and exits 1; none serves
// an older copy of a file in place of the one that could not be read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "../extract/run_fixture.h"
#include "tests/cli/cli_child.h"

namespace {

using namespace extract_test;
using cli_test::child_result;
using cli_test::run_child;
namespace fs = std::filesystem;

// Builds a version 7 recipe with one entry point, data, and one file at its root, so
// one_file("x.txt", "old") is reached as data/x.txt. The tests give several archives that same
// path with different contents, and the text that comes out tells which archive served it.
sga_test::ArchiveSpec one_file(const std::string& name, const std::string& content)
{
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points.push_back({"data", {}});
    recipe.entry_points[0].root.files.push_back(
        {.name = name, .content = sga_test::to_bytes(content)});
    return recipe;
}

// b.sga should override a.sga's data/x.txt, but its file list lies outside its table.
TEST(FolderMembers, ADamagedOverridingArchiveIsAnErrorForEveryCommand)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directory(folder);
    sga_test::write_file(folder + "/a.sga", sga_test::build_archive(one_file("x.txt", "old")));
    sga_test::BuiltArchive b = sga_test::build_archive(one_file("x.txt", "new"));
    // Changed after the build, in the finished archive, so that b.sga on disk still has its header
    // and data but a file list reaching to 1000 where one file is stored.
    set_files(b, 0, 0, 1000);
    sga_test::write_file(folder + "/b.sga", b);
    const std::string named = "b.sga: The file hierarchy of the archive is corrupt in data";

    const child_result cat = run_child({"cat", folder, "data/x.txt"});
    EXPECT_EQ(cat.status, 1);
    // a.sga is sound and could supply "old", which the exit status alone would not reveal; hence
    // the check that nothing was printed.
    EXPECT_EQ(cat.out, "") << "never the older copy";
    EXPECT_NE(cat.err.find(named), std::string::npos) << cat.err;

    const child_result extract = run_child({"extract", folder, "-o", scratch / "out"});
    EXPECT_EQ(extract.status, 1);
    EXPECT_FALSE(fs::exists(scratch / "out/data/x.txt"));
    EXPECT_NE(extract.err.find(named), std::string::npos) << extract.err;

    // The element type of the braced list is deduced from the first command, which therefore
    // spells its type out; the braces after it convert to it.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list", "-l", folder}, {"find", folder, "x"},
          {"test", folder}, {"info", folder}}) {
        SCOPED_TRACE(command[0]);
        const child_result run = run_child(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    }
}

// More archives than the common desktop limit of 1024 descriptors: none holds one between
// reads, so every command sees every archive, and the last one's copy is the one served.
TEST(FolderMembers, MoreArchivesThanDescriptors)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directory(folder);
    constexpr int count = 1100;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Four digits make the order by name the order by number, so 1099.sga comes last and its
        // "copy 1099" is the one expected of data/x.txt.
        std::snprintf(name, sizeof name, "/%04d.sga", i);
        sga_test::ArchiveSpec recipe = one_file("x.txt", "copy " + std::to_string(i));
        // A file of its own per archive makes a skipped archive visible: the listing must have
        // 1100 such lines and one for the shared x.txt, 1101 in all.
        recipe.entry_points[0].root.files.push_back(
            {.name = "own" + std::to_string(i) + ".txt", .content = sga_test::to_bytes("o")});
        sga_test::write_file(folder + name, sga_test::build_archive(recipe));
    }
    // Soft and hard limit alike, so the child cannot raise the one to the other and get round the
    // test.
    const cli_test::child_setup desktop{.open_files = 1024};

    const child_result cat = run_child({"cat", folder, "data/x.txt"}, desktop);
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out, "copy " + std::to_string(count - 1));

    const child_result list = run_child({"list", folder}, desktop);
    EXPECT_EQ(list.status, 0) << list.err.substr(0, 500);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), count + 1);

    const child_result extract = run_child({"extract", folder, "-o", scratch / "out"}, desktop);
    EXPECT_EQ(extract.status, 0) << extract.err.substr(0, 500);
    EXPECT_EQ(read_file(scratch / "out/data/x.txt"), "copy " + std::to_string(count - 1));
    EXPECT_EQ(read_file(scratch / "out/data/own0.txt"), "o");

    const child_result test = run_child({"test", folder}, desktop);
    EXPECT_EQ(test.status, 0) << test.err.substr(0, 500);
}

// A sub-folder the user cannot read may hold archives that override any other: the scan names
// it with the system's reason, the test counts it as a problem, and no command passes.
TEST(FolderMembers, AnUnreadableSubFolderIsReported)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directories(folder + "/locked");
    sga_test::write_file(folder + "/a.sga", sga_test::build_archive(one_file("x.txt", "old")));
    sga_test::write_file(folder + "/locked/3.sga",
                         sga_test::build_archive(one_file("x.txt", "new")));
    // Mode 0755 lets the unprivileged child pass through the scratch directory; were it stopped
    // there, the refusal would be about the wrong folder. The lock on the sub-folder comes after
    // its archive is written.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::group_read | fs::perms::others_exec |
                                        fs::perms::others_read);
    fs::permissions(folder + "/locked", fs::perms::none);
    const cli_test::child_setup user{.unprivileged = true};
    const std::string named =
        "locked/: Could not read the folder: " + std::string(std::strerror(EACCES));

    const child_result test = run_child({"test", folder}, user);
    // Unlocked before the assertion, which leaves the test at once when it fails: a folder still
    // locked then would hinder the removal of the scratch directory. It is locked again for the
    // commands below.
    fs::permissions(folder + "/locked", fs::perms::owner_all);
    ASSERT_NE(test.status, 126) << "could not run without privileges";
    EXPECT_EQ(test.status, 1) << test.out;
    EXPECT_NE(test.err.find(named), std::string::npos) << test.err;
    fs::permissions(folder + "/locked", fs::perms::none);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list", folder}, {"cat", folder, "data/x.txt"}}) {
        SCOPED_TRACE(command[0]);
        const child_result run = run_child(command, user);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    }
    fs::permissions(folder + "/locked", fs::perms::owner_all);
}

// The listing is held in a write to its full pipe, a member is written over in place (same
// length) meanwhile, and the run goes on: as for a single archive, the change is reported.
TEST(FolderMembers, AMemberRewrittenDuringAListingIsReported)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directory(folder);
    sga_test::ArchiveSpec recipe = one_file("x.txt", "x");
    // With "data/" and the line break each line is about 43 bytes, so the listing is some 130 KB,
    // twice the 64 KiB a Linux pipe holds by default.
    for (int i = 0; i < 3000; ++i)
        recipe.entry_points[0].root.files.push_back(
            {.name = "a_name_long_enough_to_fill_a_pipe_" + std::to_string(i),
             .content = sga_test::to_bytes("y")});
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    sga_test::write_file(folder + "/a.sga", sga_test::build_archive(one_file("z.txt", "z")));
    sga_test::write_file(folder + "/b.sga", built);

    for (const char* command : {"list", "find"}) {
        SCOPED_TRACE(command);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const std::string err_path = scratch / "err.txt";
        // Forked here and not through run_child, which returns when the run is over: this test has
        // to act while the child is still blocked.
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::close(out[0]);
            if (std::string(command) == "list")
                ::execl(TARNWICK_CLI, TARNWICK_CLI, "list", folder.c_str(),
                        static_cast<char*>(nullptr));
            else
                ::execl(TARNWICK_CLI, TARNWICK_CLI, "find", folder.c_str(), "a_name",
                        static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        bool held = false;
        // Waits up to 10 seconds (2000 times 5 ms) for the child to sit in a write to descriptor
        // 1, which the kernel shows as "1 0x1 " on x86-64. Nothing reads the pipe until then, so
        // the child cannot slip past.
        for (int i = 0; i < 2000 && !held; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            held = read_file("/proc/" + std::to_string(child) + "/syscall").rfind("1 0x1 ", 0) == 0;
        }
        EXPECT_TRUE(held);
        {
            // Opened without O_TRUNC and given the bytes it already holds: length and content stay
            // as they were, and the run has to notice the write itself.
            const int fd = ::open((folder + "/b.sga").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, built.bytes.data(), built.bytes.size(), 0),
                      static_cast<ssize_t>(built.bytes.size()));
            ::close(fd);
        }
        char buffer[65536];
        // Emptying the pipe lets the child go on. This comes before waitpid, which would otherwise
        // wait for a child that waits for a reader; the loop ends because the parent closed its
        // own write end.
        while (::read(out[0], buffer, sizeof buffer) > 0) {
        }
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string err = read_file(err_path);
        EXPECT_NE(err.find("tarnwick-cli: The archive " + folder + "/b.sga changed on disk while it "
                           "was read"),
                  std::string::npos)
            << err;
    }
}

} // namespace
