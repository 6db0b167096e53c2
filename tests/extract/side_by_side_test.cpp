// Files of one name from different directories, written side by side in one directory.
#include "extract/extract_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

using namespace extract_test;

struct LongName {
    const char* name;
    std::string stored;   // the name both files have in the archive
    std::string first;    // what the first is called on disk
    std::string numbered; // and the second

    friend void PrintTo(const LongName& c, std::ostream* os) { *os << c.name; }
};

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class LongNames : public ::testing::TestWithParam<LongName> {};

// At the limit of one name (255 bytes), " (2)" makes room by shortening the stem, whole
// characters at a time, and both files are written.
TEST_P(LongNames, NumberedNamesStayWithinTheLimit)
{
    const LongName& c = GetParam();
    ASSERT_LE(c.first.size(), 255u);
    const auto file = [&](const char* content) {
        return sga_test::FileSpec{.name = c.stored, .content = sga_test::to_bytes(content)};
    };
    const sga_test::DirSpec root{
        .dirs = {{.name = "a", .files = {file("first")}}, {.name = "b", .files = {file("second")}}}};
    const auto archive = open_built(sga_test::build_archive({.entry_points = {{.name = "e", .root = root}}}));
    const void* e = child_directory(*archive, nullptr, "e");
    const std::vector<chosen_file> files{
        {child_file(*archive, child_directory(*archive, e, "a"), c.stored), "e/a/" + c.stored},
        {child_file(*archive, child_directory(*archive, e, "b"), c.stored), "e/b/" + c.stored}};
    scratch_dir out;
    silent_progress quiet;

    EXPECT_EQ(extract_files(*archive, files, out.path(), quiet, 1).files, 2u);

    ASSERT_LE(c.numbered.size(), 255u);
    EXPECT_EQ(read_file(out / c.first), "first");
    EXPECT_EQ(read_file(out / c.numbered), "second");
    EXPECT_EQ(names_in(out.path()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNames,
    ::testing::Values(
        LongName{"Ascii", std::string(251, 'a') + ".dds", std::string(251, 'a') + ".dds",
                 std::string(247, 'a') + " (2).dds"},
        // A Windows-1252 byte that takes two bytes on disk: the limit counts those, and four
        // bytes go as two whole characters.
        LongName{"TwoByteCharacters", std::string(125, '\xE9') + ".txt",
                 repeated("\xC3\xA9", 125) + ".txt", repeated("\xC3\xA9", 123) + " (2).txt"},
        // An extension that leaves no room is shortened like the rest of the name.
        LongName{"LongExtension", "a." + std::string(253, 'x'), "a." + std::string(253, 'x'),
                 "a." + std::string(249, 'x') + " (2)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
