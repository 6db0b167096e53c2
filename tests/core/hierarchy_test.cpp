// Entry points, directories and files as items: names, paths, lists and damaged index ranges.
#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::ArchiveSpec;
using sga_test::BuiltArchive;
using sga_test::DirSpec;
using sga_test::FileSpec;

// Runs each test once per archive version. The helpers patch and read raw bytes of a built
// archive, so a test can damage one record while the rest stays as the writer laid it out.
class Hierarchy : public testing::TestWithParam<unsigned> {
protected:
    unsigned v() const { return GetParam(); }

    // Directory record i's field at byte `field` (u16 or u32 by version).
    static void put_index(BuiltArchive& a, std::size_t directory, unsigned field_number,
                          std::uint32_t value)
    {
        // A record starts with its 4-byte name offset, and the index fields follow. Field 3 is at
        // byte 4 + 4 * 3 = 16 with wide counts and at 4 + 2 * 3 = 10 otherwise. Narrow fields keep
        // the low 16 bits, so values must stay below 65536.
        const std::uint64_t at = a.in_data_header(a.directories[directory]);
        if (a.layout.wide_counts)
            a.put_u32(at + 4 + 4 * field_number, value);
        else
            a.put_u16(at + 4 + 2 * field_number, static_cast<std::uint16_t>(value));
    }
    static std::uint32_t u32_at(const BuiltArchive& a, std::uint64_t at)
    {
        std::uint32_t v = 0;
        // Little-endian: the highest byte is taken first and shifted up, so 01 02 00 00 gives
        // 0x201, or 513. The counter is signed because the loop ends when it drops below zero.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | a.bytes[at + static_cast<unsigned>(i)];
        return v;
    }
};

TEST_P(Hierarchy, RootListsEntryPointsInTableOrderAndNoFiles)
{
    ArchiveSpec recipe = sample_spec(v());
    recipe.entry_points.push_back({"Second", DirSpec{}});
    // An entry point with an empty name is still listed, and keeps its place in the order.
    recipe.entry_points.push_back({"", DirSpec{}});
    auto archive = open_built(sga_test::build_archive(recipe));
    EXPECT_EQ(directory_names(*archive, nullptr),
              (std::vector<std::string>{"Main", "Second", ""}));
    const item_range files = archive->files(nullptr);
    // The root's file list is plainly empty, with a null first item. That differs from the corrupt
    // list, which holds one item.
    EXPECT_EQ(files.first, nullptr);
    EXPECT_EQ(files.count, 0u);
    EXPECT_EQ(files.stride, 0u);
    // Null stands for the archive root when listing, yet it is no record: asking for its name
    // gives the corrupt text and asking for its path gives null.
    EXPECT_EQ(item_name(*archive, nullptr), "<file hierarchy is corrupt>");
    EXPECT_EQ(archive->directory_path(nullptr), nullptr);
}

TEST_P(Hierarchy, ArchiveWithoutEntryPointsShowsNothing)
{
    ArchiveSpec recipe;
    recipe.version = v();
    recipe.data_header_padding = 16; // a bare version 6 archive would fall short of 188 bytes
    auto archive = open_built(sga_test::build_archive(recipe));
    EXPECT_EQ(archive->directories(nullptr).count, 0u);
    EXPECT_EQ(archive->files(nullptr).count, 0u);
}

TEST_P(Hierarchy, EntryPointStandsForItsRootDirectory)
{
    const BuiltArchive built = sga_test::build_archive(sample_spec(v()));
    auto archive = open_built(built);
    const void* main = find_directory(*archive, nullptr, {"Main"});
    // The entry point's handle lists the children of its root directory directly; the root does
    // not appear as a level of its own between "Main" and "data".
    EXPECT_EQ(directory_names(*archive, main), std::vector<std::string>{"data"});
    EXPECT_EQ(file_names(*archive, main), std::vector<std::string>{"readme.txt"});
    const void* data = find_directory(*archive, main, {"data"});
    EXPECT_EQ(directory_names(*archive, data), (std::vector<std::string>{"art", "text", "empty"}));
    EXPECT_EQ(file_names(*archive, data), std::vector<std::string>{});
    const void* art = find_directory(*archive, data, {"art"});
    EXPECT_EQ(file_names(*archive, art), (std::vector<std::string>{"red.txt", "blue.txt"}));

    // Lists are record runs: the stride is the record size, items in table order.
    const item_range sub = archive->directories(data);
    EXPECT_EQ(sub.stride, built.layout.directory_size);
    EXPECT_EQ(archive->files(art).stride, built.layout.file_size);

    // The empty directory: a list of no items, not the corrupt list.
    const void* empty = find_directory(*archive, data, {"empty"});
    // Both conditions matter: a count of 0 alone would not show that the first pointer avoids the
    // corrupt_item marker, which callers compare against.
    EXPECT_EQ(archive->files(empty).count, 0u);
    EXPECT_NE(archive->files(empty).first, corrupt_item);
    EXPECT_EQ(archive->directories(empty).count, 0u);
    EXPECT_NE(archive->directories(empty).first, corrupt_item);

    // Files have neither sub-directories nor files.
    const void* red = find_file(*archive, art, "red.txt");
    EXPECT_EQ(archive->directories(red).count, 0u);
    EXPECT_EQ(archive->files(red).count, 0u);
}

TEST_P(Hierarchy, DirectoryPathsAreTheStoredNames)
{
    auto archive = open_built(sga_test::build_archive(sample_spec(v())));
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* art = find_directory(*archive, main, {"data", "art"});
    // An empty path and no path are different answers. The root directory is stored under an empty
    // name and gives "", while files and the corrupt item give null.
    ASSERT_NE(archive->directory_path(main), nullptr);
    EXPECT_STREQ(archive->directory_path(main), "");
    EXPECT_STREQ(archive->directory_path(art), "data\\art");
    EXPECT_STREQ(archive->directory_path(find_directory(*archive, main, {"data"})), "data");
    EXPECT_EQ(archive->directory_path(find_file(*archive, art, "red.txt")), nullptr);
    EXPECT_EQ(archive->directory_path(corrupt_item), nullptr);
}

TEST_P(Hierarchy, DisplayNameIsTheLastComponentOfTheStoredName)
{
    struct Case {
        std::string stored;
        std::string shown;
    };
    // The shown name is what follows the last backslash. "ends\with\" and "\" have nothing after
    // it and show as empty; a name without a backslash is shown whole.
    const Case cases[] = {
        {"one\\two\\three", "three"}, {"plain", "plain"}, {"ends\\with\\", ""},
        {"\\", ""},                   {"", ""},           {"a\\\\b", "b"},
        {"sp ace\\d.o.t", "d.o.t"},
    };
    for (const Case& c : cases) {
        ArchiveSpec recipe;
        recipe.version = v();
        DirSpec root;
        // The stored name replaces "x" in the archive, so a directory can carry backslashes or an
        // empty name without matching its place in the tree.
        root.dirs.push_back(DirSpec{.name = "x", .stored_name = c.stored});
        root.files.push_back(FileSpec{.name = c.stored});
        recipe.entry_points.push_back({"E", root});
        auto archive = open_built(sga_test::build_archive(recipe));
        const void* entry = find_directory(*archive, nullptr, {"E"});
        EXPECT_EQ(directory_names(*archive, entry), std::vector<std::string>{c.shown}) << c.stored;
        EXPECT_EQ(file_names(*archive, entry), std::vector<std::string>{c.shown}) << c.stored;
        // The path keeps the full stored string, including the parts the display name drops.
        EXPECT_STREQ(archive->directory_path(archive->directories(entry).first), c.stored.c_str());
    }
}

TEST_P(Hierarchy, EntryPointNamesFillAtMost64Bytes)
{
    // 64 letters fill the field and leave no room for a NUL, so the reader has to stop at the
    // field's end. The 63-letter name is the longest that still has a terminator.
    const std::string full(64, 'N');
    ArchiveSpec recipe;
    recipe.version = v();
    recipe.entry_points.push_back({full + "dropped", DirSpec{}});
    recipe.entry_points.push_back({std::string(63, 'M'), DirSpec{}});
    const BuiltArchive built = sga_test::build_archive(recipe);
    auto archive = open_built(built);
    EXPECT_EQ(directory_names(*archive, nullptr),
              (std::vector<std::string>{full, std::string(63, 'M')}));
}

TEST_P(Hierarchy, NameOffsetsAtAndBeyondTheStringTable)
{
    BuiltArchive a = sga_test::build_archive(sample_spec(v()));
    // The string table runs to the end of the data header, so this difference is its length and
    // the first offset with no byte of its own.
    const std::uint32_t length = a.data_header_size - a.string_table;
    const std::size_t art = a.directory_index("data\\art");
    const std::size_t red = a.file_index("data\\art\\red.txt");
    struct Case {
        std::uint32_t offset;
        const char* name;
        bool has_path;
    };
    // An offset equal to the length reads as an empty name, and one further is invalid. Neither
    // has a path, as no terminated string starts there. 0xFFFFFFFF also checks that adding it to
    // the table's start does not wrap back into range.
    const Case cases[] = {
        {length, "", false},
        {length + 1, "<invalid name>", false},
        {0xFFFFFFFFu, "<invalid name>", false},
    };
    for (const Case& c : cases) {
        a.put_u32(a.in_data_header(a.directories[art]), c.offset);
        a.put_u32(a.in_data_header(a.files[red]), c.offset);
        auto archive = open_built(a);
        const void* data = find_directory(*archive, nullptr, {"Main", "data"});
        // Taken by position: the patched offset has replaced the name a lookup would need.
        const void* dir = archive->directories(data).first; // art
        EXPECT_EQ(item_name(*archive, dir), c.name) << c.offset;
        EXPECT_EQ(item_name(*archive, archive->files(dir).first), c.name) << c.offset;
        EXPECT_EQ(archive->directory_path(dir) != nullptr, c.has_path) << c.offset;
    }
}

TEST_P(Hierarchy, NameWithoutNulRunsToTheEndOfTheDataHeader)
{
    BuiltArchive a = sga_test::build_archive(sample_spec(v()));
    // The last string of the table is the last file's name; its NUL is the data header's last
    // byte. Point a directory at it too, then remove the NUL.
    const std::size_t last = a.files.size() - 1;
    // The name offset is the first field of a file record, so reading 4 bytes at the record's
    // start is enough.
    const std::uint32_t offset = u32_at(a, a.in_data_header(a.files[last]));
    const std::size_t art = a.directory_index("data\\art");
    a.put_u32(a.in_data_header(a.directories[art]), offset);
    a.put_u8(a.in_data_header(a.data_header_size - 1), 'Z');

    // Confirms that the last file is the one expected; otherwise the overwritten byte would belong
    // to another name.
    ASSERT_EQ(a.file_paths[last], "data\\text\\notes.txt");
    auto archive = open_built(a);
    const void* data = find_directory(*archive, nullptr, {"Main", "data"});
    const void* dir = archive->directories(data).first;
    // With the NUL gone, the name takes in the new 'Z' and stops at the end of the data header
    // instead of reading on into the bytes behind it.
    EXPECT_EQ(item_name(*archive, dir), "notes.txtZ");
    EXPECT_EQ(file_names(*archive, find_directory(*archive, data, {"text"})),
              (std::vector<std::string>{"story.txt", "notes.txtZ"}));
    // Without a terminator inside the string table there is no path to give.
    EXPECT_EQ(archive->directory_path(dir), nullptr);
}

TEST_P(Hierarchy, ReversedOrOutOfRangeIndicesGiveTheCorruptList)
{
    const BuiltArchive good = sga_test::build_archive(sample_spec(v()));
    const std::uint32_t dirs = static_cast<std::uint32_t>(good.directories.size());
    const std::uint32_t files = static_cast<std::uint32_t>(good.files.size());
    const std::size_t data = good.directory_index("data");
    struct Case {
        const char* label;
        unsigned field; // 0 first_directory, 1 end_directory, 2 first_file, 3 end_file
        std::uint32_t value_first, value_end;
        bool corrupt;
    };
    // Ranges are half-open, so an end equal to the table's size is valid and first == end is an
    // empty list, even at the very end. For 5..3 an unchecked unsigned subtraction would give
    // 4,294,967,294 items.
    const Case cases[] = {
        {"directories 5..3", 0, 5, 3, true},
        {"directories end past the table", 0, 0, dirs + 1, true},
        {"directories end at the table's end", 0, 0, dirs, false},
        {"directories first == end == count", 0, dirs, dirs, false},
        {"files 5..3", 2, 5, 3, true},
        {"files end past the table", 2, 0, files + 1, true},
        {"files first == end", 2, 2, 2, false},
        {"files up to the table's end", 2, 0, files, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so the damage of one does not carry over into the
        // next.
        BuiltArchive a = good;
        put_index(a, data, c.field, c.value_first);
        // An end index sits directly after its first index, so cases name field 0 or 2 and the end
        // goes to 1 or 3.
        put_index(a, data, c.field + 1, c.value_end);
        auto archive = open_built(a);
        const void* item = find_directory(*archive, nullptr, {"Main", "data"});
        const item_range list = c.field == 0 ? archive->directories(item) : archive->files(item);
        if (!c.corrupt) {
            EXPECT_NE(list.first, corrupt_item) << c.label;
            EXPECT_EQ(list.count, c.value_end - c.value_first) << c.label;
            continue;
        }
        // Damage shows as a single placeholder item. Its stride is 0 because it belongs to no run
        // of records.
        EXPECT_EQ(list.first, corrupt_item) << c.label;
        EXPECT_EQ(list.count, 1u) << c.label;
        EXPECT_EQ(list.stride, 0u) << c.label;
        const void* bad = list.first;
        EXPECT_EQ(item_name(*archive, bad), "<file hierarchy is corrupt>") << c.label;
        // The placeholder has no children, not even another placeholder, so a walk that descends
        // into it ends there.
        EXPECT_EQ(archive->directories(bad).count, 0u) << c.label;
        EXPECT_EQ(archive->directories(bad).first, nullptr) << c.label;
        EXPECT_EQ(archive->files(bad).count, 0u) << c.label;
        EXPECT_EQ(archive->directory_path(bad), nullptr) << c.label;
        // The placeholder can be handed to every accessor like a real item; each answers with its
        // own form of nothing.
        EXPECT_FALSE(archive->property(bad, file_property::size)) << c.label;
        EXPECT_EQ(archive->file_block(bad).begin, nullptr) << c.label;
        EXPECT_EQ(archive->open_file(bad), nullptr) << c.label;
    }
}

TEST_P(Hierarchy, RootDirectoryOutsideTheTableShowsNothing)
{
    // A bad root index is handled differently from a bad child range: the lists are empty and hold
    // no placeholder, while the entry point keeps its name and its empty path.
    for (std::uint32_t root : {6u, 0xFFFFu}) {
        ArchiveSpec recipe = sample_spec(v());
        recipe.entry_points[0].root_directory = root;
        auto archive = open_built(sga_test::build_archive(recipe));
        const void* main = find_directory(*archive, nullptr, {"Main"});
        EXPECT_EQ(item_name(*archive, main), "Main");
        EXPECT_EQ(archive->directories(main).count, 0u) << root;
        EXPECT_EQ(archive->files(main).count, 0u) << root;
        EXPECT_STREQ(archive->directory_path(main), "");
    }
}

// Handles are recognised only at record boundaries of a table.
TEST_P(Hierarchy, PointersInsideARecordAreNotItems)
{
    auto archive = open_built(sga_test::build_archive(sample_spec(v())));
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* data = find_directory(*archive, main, {"data"});
    const void* file = find_file(*archive, main, "readme.txt");
    // One handle from each of the three tables: entry points, directories and files.
    for (const void* record : {main, data, file}) {
        // One byte past a record's start is still inside the table, so a test of the table's
        // bounds alone would accept it.
        const void* inside = static_cast<const unsigned char*>(record) + 1;
        EXPECT_EQ(item_name(*archive, inside), "<file hierarchy is corrupt>");
        EXPECT_EQ(archive->directories(inside).count, 0u);
        EXPECT_EQ(archive->files(inside).count, 0u);
        EXPECT_EQ(archive->directory_path(inside), nullptr);
        EXPECT_FALSE(archive->property(inside, file_property::size));
        EXPECT_EQ(archive->open_file(inside), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, Hierarchy, testing::ValuesIn(all_versions), version_name);

} // namespace
