// Extracted files keep the archive's modification times, in every version that records one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>

#include "archive/entry_facts.h"
#include "extract/extract_directory.h"
#include "extract/extract_files.h"
#include "extract/write_entry.h"
#include "run_fixture.h"

namespace {

using namespace extract_test;

constexpr std::uint32_t kept_time = 1707377318; // 2024-02-08, from a real version 2 archive

std::int64_t modified_at(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtime;
}

// One stored and one compressed file with a time, and one whose time is 0 (none kept).
sga_test::ArchiveSpec timed_archive(unsigned version)
{
    sga_test::DirSpec root{
        .files = {{.name = "smiley.bmp",
                   .content = pattern(3000, 1),
                   .modification_time = kept_time},
                  {.name = "packed.txt",
                   .content = pattern(9000, 2),
                   .storage = sga_test::Storage::zlib,
                   .modification_time = kept_time + 60},
                  {.name = "untimed.txt", .content = sga_test::to_bytes("none")}}};
    return {.version = version, .entry_points = {{.name = "e", .root = root}}};
}

class FileTimes : public ::testing::TestWithParam<unsigned> {};

// Version 2 keeps the time only in the header before each file's data; version 10 keeps none.
// Each way of writing files (a directory, files side by side, one file) keeps it; a time of 0
// is none, and the file gets the time it was written.
TEST_P(FileTimes, AreKeptOnEveryExtractedFile)
{
    const unsigned version = GetParam();
    const auto archive = open_built(sga_test::build_archive(timed_archive(version)));
    const void* entry = child_directory(*archive, nullptr, "e");
    const void* smiley = child_file(*archive, entry, "smiley.bmp");
    const void* packed = child_file(*archive, entry, "packed.txt");
    const void* untimed = child_file(*archive, entry, "untimed.txt");
    const bool timed = version != 10;

    EXPECT_EQ(archive->property(smiley, file_property::modification_time),
              timed ? std::optional<std::uint32_t>(kept_time) : std::nullopt);
    EXPECT_EQ(archive->property(untimed, file_property::modification_time), std::nullopt);

    scratch_dir tree, side, one;
    silent_progress quiet;
    const std::time_t before = std::time(nullptr);
    extract_directory(*archive, entry, tree.path(), quiet);
    extract_files(*archive, {{smiley, "e/smiley.bmp"}, {packed, "e/packed.txt"}}, side.path(),
                  quiet);
    write_entry_to_file(*archive, packed, one / "packed.txt", "e/packed.txt");

    for (const std::string& dir : {tree.path(), side.path()}) {
        if (timed) {
            EXPECT_EQ(modified_at(dir + "/smiley.bmp"), kept_time) << dir;
            EXPECT_EQ(modified_at(dir + "/packed.txt"), kept_time + 60) << dir;
        } else {
            EXPECT_GE(modified_at(dir + "/smiley.bmp"), before) << dir;
        }
    }
    if (timed) {
        EXPECT_EQ(modified_at(one / "packed.txt"), kept_time + 60);
    }
    EXPECT_GE(modified_at(tree / "untimed.txt"), before) << "a time of 0 is not 1970";
    EXPECT_EQ(read_file(tree / "untimed.txt"), "none");
}

INSTANTIATE_TEST_SUITE_P(AllVersions, FileTimes, ::testing::ValuesIn(sga_test::supported_versions));

// A version 2 file whose data begins within the first 264 bytes of the archive (its offset
// wraps around in 32 bits, as the format's readers add it) leaves no room for the header: no
// time is read from before it, as no CRC-32 is.
TEST(FileTimes, AVersion2FileWithoutRoomForTheHeaderHasNone)
{
    sga_test::ArchiveSpec recipe = timed_archive(2);
    const std::uint64_t data_area = sga_test::build_archive(recipe).data_offset;
    sga_test::FileSpec& smiley_spec = recipe.entry_points[0].root.files[0];
    smiley_spec.data_offset = (std::uint64_t{1} << 32) - data_area + 8;
    smiley_spec.content.resize(16);
    const auto archive = open_built(sga_test::build_archive(recipe));
    const void* smiley = child_file(*archive, child_directory(*archive, nullptr, "e"), "smiley.bmp");
    const std::optional<entry_location> where = archive->locate(smiley);
    ASSERT_TRUE(where);
    ASSERT_EQ(where->offset, 8u);
    EXPECT_EQ(archive->property(smiley, file_property::modification_time), std::nullopt);
    EXPECT_EQ(stored_crc(*archive->archive_file(), *where), std::nullopt);
}

} // namespace
