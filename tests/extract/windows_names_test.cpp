// Where names are chosen for a directory on disk, under Windows' rules and the others: the
// walk of a directory run and files side by side. The rules are pure, so both run here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/extract_files.h"
#include "extract/tree_walk.h"
#include "run_fixture.h"

namespace {

using namespace extract_test;

class path_recorder final : public tree_visitor {
public:
    void directory(const void*, const std::string& path, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        paths.push_back(path);
    }
    void file(const void*, const std::string& path, const std::wstring&) override
    {
        paths.push_back(path);
    }

    std::vector<std::string> paths;
};

sga_test::FileSpec file(const char* name)
{
    return {.name = name, .content = sga_test::to_bytes(name)};
}

// A root whose items meet only where case does not count, or once made safe for Windows; the
// second of two directories that meet holds a directory of its own, so that the number
// shows in the paths below it.
const sga_test::DirSpec clashing_root{
    .files = {file("CON.txt"), file("File"), file("FILE"), file("a."), file("DATA")},
    .dirs = {{.name = "Data", .files = {file("x.txt")}},
             {.name = "data", .dirs = {{.name = "sub", .files = {file("y.txt")}}}}}};

std::vector<std::string> walked(const Archive& archive, name_rules rules)
{
    path_recorder recorder;
    walk_tree(archive, child_directory(archive, nullptr, "e"), recorder, rules);
    return recorder.paths;
}

TEST(WindowsNames, TheWalkGivesEachItemANameWindowsHoldsApart)
{
    const auto archive = open_built(
        sga_test::build_archive({.entry_points = {{.name = "e", .root = clashing_root}}}));

    EXPECT_EQ(walked(*archive, name_rules::windows),
              (std::vector<std::string>{"", "_CON.txt", "File", "FILE (2)", "a_", "DATA (3)",
                                        "Data/", "Data/x.txt", "data (2)/", "data (2)/sub/",
                                        "data (2)/sub/y.txt"}));
    EXPECT_EQ(walked(*archive, name_rules::posix),
              (std::vector<std::string>{"", "CON.txt", "File", "FILE", "a.", "DATA", "Data/",
                                        "Data/x.txt", "data/", "data/sub/", "data/sub/y.txt"}));
}

TEST(WindowsNames, FilesSideBySideThatDifferOnlyInCaseAreNumbered)
{
    const auto archive = open_built(
        sga_test::build_archive({.entry_points = {{.name = "e", .root = clashing_root}}}));
    const void* e = child_directory(*archive, nullptr, "e");
    const std::vector<chosen_file> files{{child_file(*archive, e, "File"), "e/File"},
                                         {child_file(*archive, e, "FILE"), "e/FILE"},
                                         {child_file(*archive, e, "CON.txt"), "e/CON.txt"}};

    EXPECT_EQ(side_by_side_names(*archive, files, name_rules::windows),
              (std::vector<std::wstring>{L"File", L"FILE (2)", L"_CON.txt"}));
    EXPECT_EQ(side_by_side_names(*archive, files, name_rules::posix),
              (std::vector<std::wstring>{L"File", L"FILE", L"CON.txt"}));
}

} // namespace
