// Opening checks of each version: platform, data header range, table offsets, short tables.
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::BuiltArchive;

// Parameterised by archive version. Each test builds a well-formed archive, patches a few bytes
// and opens the result; `open_error` is compared with the exact message, or with an empty string
// where opening must succeed. The two derived fixtures reuse these helpers for fewer versions.
class Constructor : public testing::TestWithParam<unsigned> {
protected:
    unsigned v() const { return GetParam(); }
    BuiltArchive build() const { return sga_test::build_archive(sample_spec(v())); }

    // Locator i (0 entry points, 1 directories, 2 files, 3 strings): absolute offsets of its
    // offset and count fields.
    std::uint64_t locator_offset(const BuiltArchive& a, unsigned i) const
    {
        // A locator is a u32 offset followed by a u32 or u16 count, so they lie 8 or 6 bytes
        // apart: the string locator starts at 24 in wide layouts and at 18 in narrow ones.
        return a.in_data_header(i * (a.layout.wide_counts ? 8 : 6));
    }
    // The count must be written at the layout's own width: four bytes in a narrow layout would
    // spill into the next locator's offset. Narrow layouts keep only the low 16 bits of `count`.
    void set_locator(BuiltArchive& a, unsigned i, std::uint32_t offset, std::uint32_t count) const
    {
        const std::uint64_t at = locator_offset(a, i);
        a.put_u32(at, offset);
        if (a.layout.wide_counts)
            a.put_u32(at + 4, count);
        else
            a.put_u16(at + 4, static_cast<std::uint16_t>(count));
    }
    // The record type as the error message spells it, by locator index. The string table has no
    // record type, so it is reported as plain char.
    std::string type_name(unsigned table) const
    {
        const std::string n = std::to_string(v());
        switch (table) {
        case 0: return "struct sga_structs::entry_point_t<" + n + ">";
        case 1: return "struct sga_structs::directory_t<" + n + ">";
        case 2: return "struct sga_structs::file_t<" + n + ">";
        default: return "char";
        }
    }
};

// Versions that have a platform field.
class PlatformField : public Constructor {};

TEST_P(PlatformField, MustBeOne)
{
    // Both neighbours of the valid 1, and the largest u32, which must be printed as unsigned and
    // not as -1.
    for (std::uint32_t platform : {0u, 2u, 4294967295u}) {
        BuiltArchive a = build();
        a.put_u32(*a.layout.platform_field, platform);
        EXPECT_EQ(open_error(a.bytes), "Unsupported platform value: " + std::to_string(platform));
    }
}

TEST(PlatformField, VersionTwoIsNeverTestedForIt)
{
    // Every byte that other versions might read as a platform value, set to all ones.
    BuiltArchive a = sga_test::build_archive(sample_spec(2));
    // Stops before 172, where version 2 keeps its data header size and then the data offset;
    // overwriting those would make the opening fail for another reason.
    for (std::uint64_t at = 12; at < 172; ++at)
        a.put_u8(at, 0xFF);
    EXPECT_EQ(open_error(a.bytes), "");
}

TEST_P(Constructor, DataHeaderMustBeMappableAndHoldTheLocators)
{
    const BuiltArchive good = build();
    // The largest size that still fits: the bytes from the start of the data header to the end of
    // the file.
    const std::uint64_t room = good.bytes.size() - good.data_header_offset;
    struct Case {
        const char* label;
        std::uint64_t size;
        bool opens;
    };
    // Growing the size does not move any table, since their offsets count from the start of the
    // data header, so the third case still opens.
    const Case cases[] = {
        {"size 0", 0, false},
        {"one byte past the end of the file", room + 1, false},
        {"exactly to the end of the file", room, true},
        {"one byte short of the locators", good.layout.locators_size - 1u, false},
    };
    for (const Case& c : cases) {
        BuiltArchive a = good;
        a.put_u32(a.layout.data_header_size_field, static_cast<std::uint32_t>(c.size));
        EXPECT_EQ(open_error(a.bytes), c.opens ? "" : "Invalid data header range") << c.label;
    }
}

TEST_P(Constructor, DataHeaderOfJustTheLocatorsOpensEmpty)
{
    BuiltArchive a = build();
    const std::uint32_t size = a.layout.locators_size;
    a.put_u32(a.layout.data_header_size_field, size);
    // The size is now the smallest accepted one. The old table offsets would lie past it and be
    // refused, so all four move to the very end with no records.
    for (unsigned t = 0; t < 4; ++t)
        set_locator(a, t, size, 0);
    auto archive = open_bytes(a.bytes);
    EXPECT_EQ(archive->directories(nullptr).count, 0u);
    EXPECT_EQ(archive->info().files, 0u);
}

// Versions whose header says where the data header lies.
class DataHeaderOffsetField : public Constructor {};

TEST_P(DataHeaderOffsetField, PlacesTheDataHeader)
{
    sga_test::ArchiveSpec recipe = sample_spec(v());
    // Well past the fixed header, so a reader that expected the data header right behind it would
    // find no tables. Looking up a name shows that the tables are read from here too.
    recipe.data_header_offset = 1000;
    BuiltArchive a = sga_test::build_archive(recipe);
    auto archive = open_bytes(a.bytes);
    EXPECT_EQ(archive->info().data_header_offset, 1000u);
    EXPECT_EQ(directory_names(*archive, find_directory(*archive, nullptr, {"Main"})),
              std::vector<std::string>{"data"});

    // Past the end of the file: nothing to map.
    if (a.layout.wide_offsets)
        a.put_u64(*a.layout.data_header_offset_field, a.bytes.size());
    else
        a.put_u32(*a.layout.data_header_offset_field, static_cast<std::uint32_t>(a.bytes.size()));
    EXPECT_EQ(open_error(a.bytes), "Invalid data header range");
}

TEST_P(Constructor, TableOffsetPastTheDataHeaderNamesItsType)
{
    for (unsigned t = 0; t < 4; ++t) {
        BuiltArchive a = build();
        // One past the size is the smallest refused offset; the size itself is accepted when there
        // are no records.
        a.put_u32(locator_offset(a, t), a.data_header_size + 1);
        EXPECT_EQ(open_error(a.bytes), "Invalid offset within data header for " + type_name(t))
            << "table " << t;

        // Adding anything to this offset in 32 bits would wrap round to a small, seemingly valid
        // value.
        a.put_u32(locator_offset(a, t), 0xFFFFFFFFu);
        EXPECT_EQ(open_error(a.bytes), "Invalid offset within data header for " + type_name(t))
            << "table " << t << " at the largest offset";
    }
}

TEST_P(Constructor, TableOffsetEqualToTheSizeWithNoRecordsIsAccepted)
{
    for (unsigned t = 0; t < 4; ++t) {
        BuiltArchive a = build();
        set_locator(a, t, a.data_header_size, 0);
        EXPECT_EQ(open_error(a.bytes), "") << "table " << t;
    }
    // Directories still refer to files that are now gone, yet the archive opens: their ranges are
    // not checked on opening.
    BuiltArchive a = build();
    set_locator(a, 2, a.data_header_size, 0);
    EXPECT_EQ(open_bytes(a.bytes)->info().files, 0u);
}

TEST_P(Constructor, FirstBadTableIsTheOneNamed)
{
    for (unsigned first = 0; first < 4; ++first) {
        BuiltArchive a = build();
        // Breaks this table and all later ones. With `first` at 1, directories, files and strings
        // are bad, and the directory type must be named.
        for (unsigned t = first; t < 4; ++t)
            a.put_u32(locator_offset(a, t), a.data_header_size + 1 + t);
        EXPECT_EQ(open_error(a.bytes), "Invalid offset within data header for " + type_name(first));
    }
}

TEST_P(Constructor, StringCountIsIgnored)
{
    BuiltArchive a = build();
    // The offset stays right and only the count becomes 0; names must still be found.
    set_locator(a, 3, a.string_table, 0);
    auto archive = open_bytes(a.bytes);
    EXPECT_EQ(file_names(*archive, find_directory(*archive, nullptr, {"Main"})),
              std::vector<std::string>{"readme.txt"});
}

// A table that runs past the end of the data header keeps the whole records that lie inside.
TEST_P(Constructor, TableRunningPastTheDataHeaderIsCutToWholeRecords)
{
    const BuiltArchive good = build();
    const std::uint32_t max_count = good.layout.wide_counts ? 0xFFFFFFFFu : 0xFFFFu;
    const std::uint32_t sizes[3] = {good.entry_point_stride, good.layout.directory_size,
                                    good.layout.file_size};
    const std::uint32_t offsets[3] = {good.entry_point_table, good.directory_table,
                                      good.file_table};
    for (unsigned t = 0; t < 3; ++t) {
        BuiltArchive a = good;
        set_locator(a, t, offsets[t], max_count);
        auto archive = open_bytes(a.bytes);
        const archive_info info = archive->info();
        // Whole records only: 100 bytes left for 22-byte records would give 4, with 12 bytes
        // unused.
        const std::uint32_t counts[3] = {info.entry_points, info.directories, info.files};
        // The last record may end exactly at the end of the data header, not beyond it.
        EXPECT_EQ(counts[t], (good.data_header_size - offsets[t]) / sizes[t]) << "table " << t;
    }

    // A table whose last record would end one byte past the data header loses that record.
    BuiltArchive a = good;
    const std::uint32_t files = static_cast<std::uint32_t>(good.files.size());
    // With a size of 1000 and two 22-byte records, the table starts at 957 and ends at 1001, so
    // one record is kept. Starting at 956 it ends at 1000 and keeps both.
    const std::uint32_t start = good.data_header_size - files * good.layout.file_size + 1;
    set_locator(a, 2, start, files);
    EXPECT_EQ(open_bytes(a.bytes)->info().files, files - 1);
    set_locator(a, 2, start - 1, files);
    EXPECT_EQ(open_bytes(a.bytes)->info().files, files);
}

TEST_P(Constructor, FileIndicesBeyondACutTableAreCorrupt)
{
    // Cut the file table to one record: the root's range [0, 1) stays whole, data's does not.
    BuiltArchive a = build();
    // Claims five records where only one fits. Directory records are untouched, so the lookups
    // below still work.
    set_locator(a, 2, a.data_header_size - a.layout.file_size, 5);
    auto archive = open_bytes(a.bytes);
    const void* main = find_directory(*archive, nullptr, {"Main"});
    EXPECT_EQ(archive->files(main).count, 1u);
    const void* art = find_directory(*archive, main, {"data", "art"});
    const item_range list = archive->files(art);
    // A range outside the cut table gives a single corrupt marker, not an empty list, so the
    // damage stays visible to the caller.
    EXPECT_EQ(list.first, corrupt_item);
    EXPECT_EQ(list.count, 1u);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, Constructor, testing::ValuesIn(all_versions),
                         version_name);
// Choosing versions by layout is what makes it valid to dereference the optional `platform_field`
// in the test.
INSTANTIATE_TEST_SUITE_P(WithPlatform, PlatformField,
                         testing::ValuesIn(versions_where([](const sga_test::Layout& l) {
                             return l.platform_field.has_value();
                         })),
                         version_name);
INSTANTIATE_TEST_SUITE_P(WithOffset, DataHeaderOffsetField,
                         testing::ValuesIn(versions_where([](const sga_test::Layout& l) {
                             return l.data_header_offset_field.has_value();
                         })),
                         version_name);

} // namespace
