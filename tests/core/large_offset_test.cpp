// The 64-bit offsets of versions 9 and 10: a data header and entries beyond 4 GiB, in sparse
// files.
#include <gtest/gtest.h>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "io/mapped_file.h"

namespace {

using namespace core_test;

// An empty optional is passed on to the recipe as it is, so a case pins only the offsets it names.
struct FarCase {
    const char* label;
    std::optional<std::uint64_t> data_header_offset;
    std::optional<std::uint64_t> data_offset;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const FarCase& c, std::ostream* os) { *os << c.label; }

// Cut to 32 bits, these offsets would still be plausible places: (4 << 30) + 7 becomes 7 and (5 <<
// 30) + 12345 becomes 1073754169. A reader that narrows an offset therefore lands on wrong bytes
// instead of failing by luck.
const FarCase far_cases[] = {
    {"DataHeaderAndDataPast4GiB", (5ull << 30) + 12345, std::nullopt},
    {"DataPast4GiB", std::nullopt, (4ull << 30) + 7},
    {"DataHeaderPast8GiB", (8ull << 30) + 1, (9ull << 30) + 3},
};

const std::vector<unsigned> wide_versions =
    versions_where([](const sga_test::Layout& l) { return l.wide_offsets; });

class FarOffsets : public testing::TestWithParam<std::tuple<unsigned, FarCase>> {};

TEST_P(FarOffsets, ArchiveIsReadAtItsFullOffsets)
{
    const auto& [version, c] = GetParam();
    sga_test::ArchiveSpec recipe = sample_spec(version);
    recipe.data_header_offset = c.data_header_offset;
    recipe.data_offset = c.data_offset;
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // Both checks guard the test itself: without a far part, or with the first entry's data at or
    // below 4 GiB, the reads below would pass without needing a wide offset.
    ASSERT_FALSE(built.far.empty()) << "the far part should be written sparse";
    ASSERT_GT(built.file_data.front(), 1ull << 32);

    // Declared before the archive, so the archive and its mapping are destroyed first and the
    // directory after them.
    TempDir dir;
    const std::string path = dir.path("far.sga");
    sga_test::write_file(path, built);
    auto archive = open_archive(open_mapped_file(path.c_str()));
    EXPECT_EQ(archive->info().data_header_offset, built.data_header_offset);
    EXPECT_EQ(archive->info().data_offset, built.data_offset);

    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* art = find_directory(*archive, main, {"data", "art"});
    EXPECT_EQ(file_names(*archive, art), (std::vector<std::string>{"red.txt", "blue.txt"}));
    EXPECT_EQ(read_all(*archive->open_file(find_file(*archive, main, "readme.txt"))),
              "read me first\n");
    EXPECT_EQ(read_all(*archive->open_file(find_file(*archive, art, "red.txt"))), "red");
    // The text of this entry is longer than what is spelled out here, so its first 7 bytes are
    // compared and its length is checked against the size the archive reports.
    const std::string blue = read_all(*archive->open_file(find_file(*archive, art, "blue.txt")));
    EXPECT_EQ(blue.substr(0, 7), "blue 0\n");
    EXPECT_EQ(blue.size(), archive->property(find_file(*archive, art, "blue.txt"),
                                             file_property::size));
}

INSTANTIATE_TEST_SUITE_P(
    WideOffsets, FarOffsets,
    testing::Combine(testing::ValuesIn(wide_versions), testing::ValuesIn(far_cases)),
    [](const testing::TestParamInfo<std::tuple<unsigned, FarCase>>& info) {
        // Test names must be unique and may hold letters, digits and underscores, so a label has
        // to keep to those. Version 9 with the second case gives v9_DataPast4GiB.
        return "v" + std::to_string(std::get<0>(info.param)) + "_" +
               std::get<1>(info.param).label;
    });

class RecordOffsets : public testing::TestWithParam<unsigned> {};

TEST_P(RecordOffsets, OffsetNear2To64MapsNothing)
{
    sga_test::BuiltArchive a = sga_test::build_archive(sample_spec(GetParam()));
    // The record holds an offset relative to the data offset, so that is subtracted from the
    // wanted position: ~0 - 3 is 2^64 - 4, and adding the data offset back gives exactly that.
    const std::size_t readme = a.file_index("readme.txt");
    // The entry starts 4 bytes short of 2^64: bytes 4 and on would wrap to the file's start.
    a.put_u64(a.in_data_header(a.files[readme]) + a.layout.file_data_offset,
              ~0ull - 3 - a.data_offset);
    auto archive = open_built(a);
    const void* main = find_directory(*archive, nullptr, {"Main"});
    auto content = archive->open_file(find_file(*archive, main, "readme.txt"));
    // Opening the entry still succeeds; the bad position is refused later, when a range is mapped.
    ASSERT_TRUE(content);
    // Byte 3 sits at 2^64 - 1, the last position before the wrap. Byte 4 would wrap to 0 and bytes
    // 5 to 13 to 1 to 9, which do exist in the file, so a bounds check made after the addition
    // would accept them.
    EXPECT_FALSE(content->map(0, 14));
    EXPECT_FALSE(content->map(3, 1));
    EXPECT_FALSE(content->map(4, 1));
    EXPECT_FALSE(content->map(5, 9));
}

INSTANTIATE_TEST_SUITE_P(WideOffsets, RecordOffsets, testing::ValuesIn(wide_versions),
                         version_name);

} // namespace
