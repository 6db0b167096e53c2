// A folder of archives whose members fail: damaged, unreadable, beyond the descriptor limit,
// rewritten during a run. Every command that uses the folder says so and exits 1; none serves
// an older copy of a file in place of the one that could not be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "../extract/run_fixture.h"
#include "tests/cli/cli_child.h"

namespace {

using namespace extract_test;
using cli_test::child_result;
using cli_test::run_child;
namespace fs = std::filesystem;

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
    set_files(b, 0, 0, 1000);
    sga_test::write_file(folder + "/b.sga", b);
    const std::string named = "b.sga: The file hierarchy of the archive is corrupt in data";

    const child_result cat = run_child({"cat", folder, "data/x.txt"});
    EXPECT_EQ(cat.status, 1);
    EXPECT_EQ(cat.out, "") << "never the older copy";
    EXPECT_NE(cat.err.find(named), std::string::npos) << cat.err;

    const child_result extract = run_child({"extract", folder, "-o", scratch / "out"});
    EXPECT_EQ(extract.status, 1);
    EXPECT_FALSE(fs::exists(scratch / "out/data/x.txt"));
    EXPECT_NE(extract.err.find(named), std::string::npos) << extract.err;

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
        std::snprintf(name, sizeof name, "/%04d.sga", i);
        sga_test::ArchiveSpec recipe = one_file("x.txt", "copy " + std::to_string(i));
        recipe.entry_points[0].root.files.push_back(
            {.name = "own" + std::to_string(i) + ".txt", .content = sga_test::to_bytes("o")});
        sga_test::write_file(folder + name, sga_test::build_archive(recipe));
    }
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
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::group_read | fs::perms::others_exec |
                                        fs::perms::others_read);
    fs::permissions(folder + "/locked", fs::perms::none);
    const cli_test::child_setup user{.unprivileged = true};
    const std::string named =
        "locked/: Could not read the folder: " + std::string(std::strerror(EACCES));

    const child_result test = run_child({"test", folder}, user);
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

} // namespace
