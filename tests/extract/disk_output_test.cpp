// Directory creation and the chain of missing directories.
#include "extract/disk_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "run_fixture.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;

TEST(MakeDirectory, CreatesOneLevelOnly)
{
    scratch_dir s;
    make_directory(s / "a");
    EXPECT_TRUE(fs::is_directory(s / "a"));

    try {
        make_directory(s / "x/y");
        ADD_FAILURE() << "made a directory without its parent";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not create directory " + s / "x/y" + ": " + std::strerror(ENOENT));
    }
    EXPECT_FALSE(fs::exists(s / "x"));
}

TEST(MakeDirectory, ExistingDirectoryIsFineButAFileIsNot)
{
    scratch_dir s;
    fs::create_directory(s / "d");
    write_text_file(s / "f", "x");

    EXPECT_NO_THROW(make_directory(s / "d"));
    EXPECT_THROW(make_directory(s / "f"), std::runtime_error);
    EXPECT_THROW(make_directory(s / "f/sub"), std::runtime_error);
    EXPECT_THROW(make_directory(""), std::runtime_error);
}

struct ChainCase {
    const char* name;
    const char* path; // below the scratch directory, which holds an existing "have/"
    std::vector<const char*> chain;

    friend void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.path; }
};

class MissingDirectories : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MissingDirectories, OutermostFirstUpToAnExistingOne)
{
    const ChainCase& c = GetParam();
    scratch_dir s;
    fs::create_directory(s / "have");

    std::vector<std::string> expected;
    for (const char* p : c.chain)
        expected.push_back(s / p);
    EXPECT_EQ(missing_directories(s / c.path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MissingDirectories,
    ::testing::Values(ChainCase{"OneLevel", "have/new", {"have/new"}},
                      ChainCase{"TwoLevels", "have/a/b", {"have/a", "have/a/b"}},
                      ChainCase{"TrailingSlashDropped", "have/a/b/", {"have/a", "have/a/b"}},
#ifdef _WIN32
                      // '\\' separates as '/' does on Windows.
                      ChainCase{"TrailingBackslashDropped", "have/a\\", {"have/a"}},
                      ChainCase{"BackslashIsWalkedUp", "have/a\\b", {"have/a", "have/a\\b"}}),
#else
                      // A typed '\\' is part of a name on Linux: nothing is made at "have/a".
                      ChainCase{"TrailingBackslashKept", "have/a\\", {"have/a\\"}},
                      ChainCase{"BackslashIsNotWalkedUp", "have/a\\b", {"have/a\\b"}}),
#endif
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissingDirectories, StopsAtTheTopOfThePath)
{
    EXPECT_EQ(missing_directories(""), std::vector<std::string>{""});
    EXPECT_EQ(missing_directories("rel"), std::vector<std::string>{"rel"});
    EXPECT_EQ(missing_directories("/no-such-top-level-dir/x"),
              (std::vector<std::string>{"/no-such-top-level-dir", "/no-such-top-level-dir/x"}));
}

} // namespace
