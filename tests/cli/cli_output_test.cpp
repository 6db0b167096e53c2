// Output that does not reach its destination is a failure: every command that prints, into a
// device that takes nothing, a file past its size limit and a file system that fills up, exits
// 1 with the system's reason instead of 0 with part of its lines lost.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "../extract/run_fixture.h"
#include "tests/cli/cli_child.h"

namespace {

using namespace extract_test;
using cli_test::child_result;
using cli_test::child_setup;
using cli_test::run_child;

// An archive whose listing is far longer than any stdio buffer: 3000 files.
std::string many_files_archive(const scratch_dir& scratch, unsigned version = 7)
{
    sga_test::ArchiveSpec recipe;
    recipe.version = version;
    recipe.entry_points.push_back({"data", {}});
    sga_test::DirSpec& root = recipe.entry_points[0].root;
    for (int i = 0; i < 3000; ++i)
        root.files.push_back({.name = "a_file_with_a_long_enough_name_" + std::to_string(i) +
                                      ".txt",
                              .content = sga_test::to_bytes("x")});
    const std::string path = scratch / "many.sga";
    sga_test::write_file(path, sga_test::build_archive(recipe));
    return path;
}

// Every command that prints to standard output, on one archive and on a folder of it.
std::vector<std::vector<std::string>> printing_commands(const std::string& archive,
                                                        const std::string& folder)
{
    return {{"list", archive},   {"list", "-l", archive},  {"find", archive, "*"},
            {"info", archive},   {"test", archive},        {"list", folder},
            {"list", "-l", folder}, {"find", folder, "*"}, {"info", folder},
            {"test", folder},    {"--version"},            {"--help"}};
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

void expect_refused(const child_result& run, const std::string& reason)
{
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("tarnwick-cli: Could not write to standard output: " + reason),
              std::string::npos)
        << run.err;
}

TEST(OutputLost, IntoADeviceThatTakesNothing)
{
    scratch_dir scratch;
    std::filesystem::create_directory(scratch / "folder");
    const std::string archive = many_files_archive(scratch);
    std::filesystem::copy_file(archive, scratch / "folder/many.sga");
    for (const auto& command : printing_commands(archive, scratch / "folder")) {
        SCOPED_TRACE(joined(command));
        // The same command succeeds where its output has room.
        EXPECT_EQ(run_child(command).status, 0);
        expect_refused(run_child(command, {.stdout_path = "/dev/full"}),
                       std::strerror(ENOSPC));
    }
}

TEST(OutputLost, PastTheFileSizeLimit)
{
    scratch_dir scratch;
    const std::string archive = many_files_archive(scratch);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list", archive}, {"list", "-l", archive},
          {"find", archive, "*"}}) {
        SCOPED_TRACE(joined(command));
        expect_refused(run_child(command, {.stdout_path = scratch / "out.txt",
                                           .file_size = 16384}),
                       std::strerror(EFBIG));
    }
}

// A file system of 64 KiB filling up partway through a listing of about 150 KB.
class SmallFileSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        mount_point_ = scratch_ / "small";
        std::filesystem::create_directory(mount_point_);
        if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") !=
            0)
            GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(mount_point_.c_str(), MNT_DETACH);
    }

    scratch_dir scratch_;
    std::string mount_point_;
    bool mounted_ = false;
};

TEST_F(SmallFileSystem, AListingThatFillsItFails)
{
    const std::string archive = many_files_archive(scratch_);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list", archive}, {"list", "-l", archive},
          {"find", archive, "*"}}) {
        SCOPED_TRACE(joined(command));
        expect_refused(run_child(command, {.stdout_path = mount_point_ + "/out.txt"}),
                       std::strerror(ENOSPC));
        std::filesystem::remove(mount_point_ + "/out.txt");
    }
    // A short one fits, and succeeds.
    EXPECT_EQ(run_child({"info", archive}, {.stdout_path = mount_point_ + "/out.txt"}).status, 0);
}

// Extraction onto it: the write that fails says why, and so does a directory that cannot be
// made there.
TEST_F(SmallFileSystem, ExtractionSaysWhyAWriteFailed)
{
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points.push_back({"data", {}});
    recipe.entry_points[0].root.files.push_back(
        {.name = "big.bin", .content = pattern(300000)});
    const std::string archive = scratch_ / "big.sga";
    sga_test::write_file(archive, sga_test::build_archive(recipe));

    const child_result full = run_child({"extract", archive, "-o", mount_point_ + "/out"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("tarnwick-cli: Could not write "), std::string::npos) << full.err;
    EXPECT_NE(full.err.find(std::string(": ") + std::strerror(ENOSPC) + "\n"), std::string::npos)
        << full.err;
}

TEST(ExtractionReasons, ADirectoryThatCannotBeMadeSaysWhy)
{
    scratch_dir scratch;
    const std::string archive = many_files_archive(scratch);
    const std::string too_long = scratch / std::string(300, 'n');
    const child_result run = run_child({"extract", archive, "-o", too_long});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnwick-cli: Could not create directory " + too_long + ": " +
                           std::strerror(ENAMETOOLONG) + "\n");
}

} // namespace
