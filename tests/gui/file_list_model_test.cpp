// The file list model on its own: column texts, comparisons, sorting, directories and paths.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/name_text.h"
#include "gui_test_util.h"
#include "models/file_list_format.h"
#include "models/file_list_model.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;

namespace {

// The files dated noon - 1, noon and noon + 1 give the time column neighbours one second apart,
// plus one exact tie.
constexpr std::uint32_t noon = 1709294400; // 2024-03-01 12:00:00 UTC
const std::string e_acute_name = "\xE9t\xE9";

// Root files in archive order: zero, B, a, ab, abc, e_acute_name, big.
ArchiveSpec list_spec(unsigned version)
{
    FileSpec big = file("big", 10);
    // The two sizes differ so that columns 1 and 2 can be told apart: 4294967295 shows as 4.0 GB,
    // and 1234567 / 1048576 = 1.18 shows as 1.2 MB.
    big.size = 4294967295u;
    big.packed_size = 1234567;
    FileSpec high = file(e_acute_name, 12, noon);
    // Gives each byte of the block a different value, so swapped or dropped bytes show up in the
    // hex text. The cast keeps the low eight bits: byte 0 is 0A, byte 1 is 1B, and byte 15 is
    // 0x109, stored as 09.
    for (std::size_t i = 0; i < high.block.size(); ++i)
        high.block[i] = static_cast<unsigned char>(i * 0x11 + 0x0A);

    // A stored name with '/' is one component to the archive, so its name is "data/art".
    DirSpec art{.name = "art", .files = {file("readme.txt", 3)}, .stored_name = "data/art"};
    DirSpec deep{.name = "deep"};
    DirSpec trailing{.name = "trailing", .stored_name = "text\\"};
    // The range starts after it ends, which makes the file list of this directory damaged while
    // its own name stays readable.
    DirSpec broken{.name = "broken", .first_file = 5, .end_file = 3};
    // Version 10 archives store directory paths with a leading backslash.
    DirSpec leading{.name = "scar", .stored_name = "\\scar"};
    // Has sub-directories but no files of its own, so it lists nothing until directories are
    // shown. The order here is the row order expected later.
    DirSpec data{.name = "data", .dirs = {art, deep, trailing, broken, leading}};

    // The order is deliberately unsorted in every column that has differing values. B and ab tie
    // on size, B and e_acute_name tie on time, so a sort that reorders ties is caught.
    DirSpec root{.files = {file("zero", 0, 0), file("B", 1000, noon), file("a", 999, noon + 1),
                           file("ab", 1000, noon - 1), file("abc", 5), high, big},
                 .dirs = {data}};
    return ArchiveSpec{.version = version, .entry_points = {{.name = "ep", .root = root}}};
}

// Holds one model and one open archive, with the model listing the entry point's files. Handles
// are plain pointers that belong to the archive they came from, so tests look rows up by name
// again after each Use instead of keeping them.
class FileListModelTest : public testing::Test {
protected:
    // Builds and opens the same tree in another format version. Archive and entry are replaced
    // before the model is told, so all three agree when it returns; the sort order and other model
    // settings are not reset here.
    void Use(unsigned version)
    {
        archive = open_spec(list_spec(version));
        entry = child_dir(*archive, nullptr, "ep");
        model->SetDirectory(archive, entry);
    }
    // In version 7 both the time and the block columns have text, so it is the default; tests of
    // other versions call Use themselves.
    void SetUp() override { Use(7); }

    // Goes through the file's handle, not a row number, so it finds the right row after any sort.
    // It only looks in the entry point, so files of other directories need another way.
    wxDataViewItem Row(std::string_view name) const
    {
        return model->FindHandle(file_in(*archive, entry, name));
    }
    // Walks down from the entry point one name at a time; an empty path gives the entry point
    // itself. Each part is a whole component as the archive names it, so "data/art" is one part
    // and "" matches the directory stored as "text\\".
    const void* Dir(const std::vector<std::string_view>& path) const
    {
        const void* node = entry;
        for (std::string_view part : path)
            node = child_dir(*archive, node, part);
        return node;
    }
    // Takes the names from the archive by handle, not from column 0, so the expected values are
    // raw bytes with no text conversion. The length comes from the range, which also handles an
    // empty name.
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (unsigned int row = 0; row < model->GetCount(); ++row) {
            const range<const char*> n = archive->name(model->GetHandle(model->GetItem(row)));
            names.emplace_back(n.begin, n.length());
        }
        return names;
    }

    // The pointer takes over the reference the new model starts with and releases it at the end,
    // so the model must not be deleted by hand.
    wxObjectDataPtr<ArchiveFileListModel> model{new ArchiveFileListModel};
    std::shared_ptr<Archive> archive;
    const void* entry = nullptr;
};

TEST(FileListFormat, GroupsCountsByThreeDigits)
{
    // Covers both sides of the first separator (999 and 1000), a full leading group (100 000) and
    // the largest 64-bit value, whose leading group has two digits.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1 000"}, {12345, "12 345"},
        {100000, "100 000"}, {1234567, "1 234 567"}, {4294967295u, "4 294 967 295"},
        {18446744073709551615u, "18 446 744 073 709 551 615"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(format_count(value), text) << value;
}

// Sizes as file managers show them, rounded as shown: a tenth below ten units, whole units
// above, and the next unit once the rounding reaches 1024.
TEST(FileListFormat, WritesSizesInBytesKilobytesMegabytesAndGigabytes)
{
    // The pairs sit on the rounding edges. 10188 / 1024 = 9.949 gives 9.9, while 10189 / 1024 =
    // 9.9502 would round to 10.0 and so drops the tenth. 1048063 / 1024 = 1023.499 stays in KB,
    // and 1048064 / 1024 = 1023.5 rounds to 1024 and moves up to 1.0 MB. TB is the last unit, so
    // the largest value keeps growing there instead of moving on.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1 023 bytes"},
        {1024, "1.0 KB"},
        {4213, "4.1 KB"},
        {10188, "9.9 KB"},
        {10189, "10 KB"},
        {42 * 1024, "42 KB"},
        {1048063, "1 023 KB"},
        {1048064, "1.0 MB"},
        {1572864, "1.5 MB"},
        {2147483648u, "2.0 GB"},
        {4294967295u, "4.0 GB"},
        {std::uint64_t{5} << 40, "5.0 TB"},
        {18446744073709551615u, "16 777 216 TB"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(format_byte_size(value), text) << value;
    // The exact form never changes unit, but shares the singular for 1 and the digit grouping.
    EXPECT_EQ(format_exact_bytes(1), "1 byte");
    EXPECT_EQ(format_exact_bytes(4213), "4 213 bytes");
}

TEST(FileListFormat, WritesBlocksAsUpperCaseHex)
{
    // 0x00 and 0x0F check that leading zeros are kept, two digits for each byte. Empty ranges give
    // an empty string, whether or not their pointers are null.
    const unsigned char bytes[] = {0x00, 0xAB, 0x0F, 0xF0, 0x9C};
    EXPECT_EQ(format_hex({bytes, bytes + 5}), "00AB0FF09C");
    EXPECT_EQ(format_hex({bytes, bytes}), "");
    EXPECT_EQ(format_hex({nullptr, nullptr}), "");
}

// Names in the order file managers give: numbers by value, letters ignoring case, then bytes.
TEST(FileListFormat, ComparesNamesInNaturalOrder)
{
    struct Case {
        std::string a, b;
        int expected;
    };
    // The x99999... pair is too long for a 64-bit integer, so digits cannot simply be parsed into
    // one. 01 and 1 are equal in value and B and b equal without case; such pairs fall back to
    // byte order. Bytes from 0x80 up come before ASCII, as signed char values do: 0x80 is -128,
    // 0xFF is -1 and A is 65. That is why e_acute_name leads the ascending name order below.
    const Case cases[] = {
        {"f2", "f10", -1},
        {"f10", "f100", -1},
        {"f100", "f2", 1},
        {"unit_9.lua", "unit_10.lua", -1},
        {"v1.2", "v1.10", -1},
        {"x99999999999999999999999", "x100000000000000000000000", -1},
        {"01", "1", -1},
        {"a01b", "a1c", -1},
        {"B", "a", 1},
        {"a", "B", -1},
        {"B", "b", -1},
        {"Readme", "readme", -1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"file 2", "file10", -1},
        {"a_1", "a1", 1},
        {"\x80", "A", -1},
        {"A", "\xFF", 1},
        {"\xFF", "\x80", 1},
        {"same", "same", 0},
        {"", "", 0},
        {"", "a", -1},
        {"", "0", -1},
        {"0", "00", -1},
        {"ab\x01", "ab\xE9", 1},
    };
    for (const Case& c : cases) {
        const range<const char*> a{c.a.data(), c.a.data() + c.a.size()};
        const range<const char*> b{c.b.data(), c.b.data() + c.b.size()};
        const int got = compare_names(a, b);
        // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
        // A sort needs the swapped pair to give the opposite sign; otherwise the comparison is not
        // a valid ordering.
        const int back = compare_names(b, a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST_F(FileListModelTest, HasSixStringColumns)
{
    EXPECT_EQ(model->GetColumnCount(), 6u);
    for (unsigned int col = 0; col < 6; ++col)
        EXPECT_EQ(model->GetColumnType(col), "string");
    // The list is read-only: SetValue refuses, and the next line checks that the cell kept its
    // text.
    EXPECT_FALSE(model->SetValue(wxVariant(wxString("x")), model->GetItem(0), 0));
    EXPECT_EQ(value_of(*model, model->GetItem(0), 0), "zero");
}

TEST_F(FileListModelTest, ShowsEachColumnsText)
{
    struct Case {
        unsigned version;
        std::string file;
        unsigned int col;
        wxString text;
    };
    const wxString e_acute(L"\u00e9t\u00e9");
    // The same file is asked for in several versions because the stored fields differ: B has the
    // same time in the spec throughout, yet version 10 shows none. Column 99 checks that an
    // unknown column gives empty text. Note that wxString takes the character first and the count
    // second, the reverse of std::string.
    const Case cases[] = {
        {7, "zero", 0, "zero"},
        {7, "zero", 1, "0 bytes"},
        {7, "zero", 2, "0 bytes"},
        // A time of 0 is none kept: nothing, not 1970.
        {7, "zero", 3, ""},
        {7, "B", 1, "1 000 bytes"},
        {7, "B", 3, "2024-03-01 12:00:00"},
        {7, "a", 1, "999 bytes"},
        {7, "a", 3, "2024-03-01 12:00:01"},
        {7, "big", 1, "4.0 GB"},
        {7, "big", 2, "1.2 MB"},
        {7, e_acute_name, 0, e_acute},
        {7, e_acute_name, 5, "0A1B2C3D4E5F708192A3B4C5D6E7F8091A2B3C4D"},
        {7, "zero", 5, wxString('0', 40)},
        {7, "zero", 4, ""},
        {7, "zero", 99, ""},
        {2, "B", 1, "1 000 bytes"},
        // Version 2 keeps times in the header before each file's data.
        {2, "B", 3, "2024-03-01 12:00:00"},
        {2, e_acute_name, 5, ""},
        {4, e_acute_name, 5, ""},
        {9, "B", 3, "2024-03-01 12:00:00"},
        {10, "B", 1, "1 000 bytes"},
        {10, "B", 3, ""},
        {10, e_acute_name, 5, ""},
    };
    for (const Case& c : cases) {
        // Reopens the archive for every case, so Row must be called after it.
        Use(c.version);
        EXPECT_EQ(value_of(*model, Row(c.file), c.col), c.text)
            << "version " << c.version << ", " << c.file << ", column " << c.col;
    }
}

TEST_F(FileListModelTest, ComparesEachColumnInBothDirections)
{
    struct Case {
        unsigned version;
        unsigned int col;
        std::string a, b;
        int expected; // ascending
    };
    // Equal values must give 0, with no fallback to the name: B and ab are both 1000 bytes. Column
    // 4 ties for every pair tried. In version 10, zero and a tie on time although the spec dates
    // them differently, since that version shows no times.
    const Case cases[] = {
        {7, 0, "B", "a", 1},           {7, 0, "ab", "abc", -1},
        {7, 0, e_acute_name, "B", -1}, {7, 0, "a", "a", 0},
        {7, 1, "zero", "a", -1},       {7, 1, "B", "ab", 0},
        {7, 1, "big", "B", 1},         {7, 2, "big", "B", 1},
        {7, 2, "abc", "zero", 1},      {7, 3, "zero", "B", -1},
        {7, 3, "B", e_acute_name, 0},  {7, 3, "a", "ab", 1},
        {7, 4, "zero", "big", 0},      {7, 4, e_acute_name, "zero", 0},
        {2, 3, "zero", "a", -1},       {2, 3, "a", "ab", 1},
        {2, 1, "abc", "a", -1},
        {10, 3, "zero", "a", 0},       {10, 2, "big", "B", 1},
    };
    for (const Case& c : cases) {
        Use(c.version);
        const int up = model->Compare(Row(c.a), Row(c.b), c.col, true);
        const int down = model->Compare(Row(c.a), Row(c.b), c.col, false);
        SCOPED_TRACE("version " + std::to_string(c.version) + ", column " +
                     std::to_string(c.col) + ": " + c.a + " vs " + c.b);
        EXPECT_EQ((up > 0) - (up < 0), c.expected);
        // Descending is the exact negation, not just the opposite sign. This holds between files;
        // directory rows are compared differently.
        EXPECT_EQ(down, -up);
    }
}

TEST_F(FileListModelTest, SortsStablyByEveryColumn)
{
    struct Case {
        unsigned int col;
        bool ascending;
        std::vector<std::string> order;
    };
    const std::string e = e_acute_name;
    // Descending is not the ascending list reversed: B still comes before ab when sizes fall,
    // because ties keep archive order both ways. In column 3 the undated zero, abc and big sort
    // below every date and stay in that order among themselves. Column 4 ties everywhere, so it
    // gives back the archive order.
    const Case cases[] = {
        {0, true, {e, "a", "ab", "abc", "B", "big", "zero"}},
        {0, false, {"zero", "big", "B", "abc", "ab", "a", e}},
        {1, true, {"zero", "abc", e, "a", "B", "ab", "big"}},
        {1, false, {"big", "B", "ab", "a", e, "abc", "zero"}},
        {2, true, {"zero", "abc", e, "a", "B", "ab", "big"}},
        {3, true, {"zero", "abc", "big", "ab", "B", e, "a"}},
        {3, false, {"a", "B", e, "ab", "zero", "abc", "big"}},
        {4, false, {"zero", "B", "a", "ab", "abc", e, "big"}},
    };
    for (const Case& c : cases) {
        // Start from a different order each time: ties must come out in the archive's order.
        model->SortByColumn(0, !c.ascending);
        model->SortByColumn(c.col, c.ascending);
        EXPECT_EQ(RowNames(), c.order) << "column " << c.col << (c.ascending ? " up" : " down");
        EXPECT_EQ(model->GetSortColumn(), int(c.col));
        EXPECT_EQ(model->IsSortAscending(), c.ascending);
        // Checks that Compare agrees with the row order the model produced, for each neighbouring
        // pair; ties give 0, hence at most 0.
        for (unsigned int row = 1; row < model->GetCount(); ++row)
            EXPECT_LE(model->Compare(model->GetItem(row - 1), model->GetItem(row), c.col,
                                     c.ascending),
                      0);
    }
}

TEST_F(FileListModelTest, KeepsTheSortForTheNextDirectory)
{
    model->SortByColumn(0, false);
    // Visits another directory in between, so the entry point's rows are really rebuilt and the
    // order cannot be a leftover.
    model->SetDirectory(archive, Dir({"data", "data/art"}));
    model->SetDirectory(archive, entry);
    EXPECT_EQ(RowNames().front(), "zero");
    EXPECT_EQ(RowNames().back(), e_acute_name);
}

TEST_F(FileListModelTest, RowsCarryTheArchivesFileHandles)
{
    const item_range files = archive->files(entry);
    ASSERT_EQ(model->GetCount(), files.count);
    // Before any sort, row n is the archive's file n, and the lookup works in both directions.
    for (unsigned int row = 0; row < files.count; ++row) {
        EXPECT_EQ(model->GetHandle(model->GetItem(row)), files.at(row));
        EXPECT_EQ(model->FindHandle(files.at(row)), model->GetItem(row));
    }
    model->SortByColumn(0, true);
    EXPECT_EQ(model->GetHandle(model->GetItem(0)), file_in(*archive, entry, e_acute_name));
    // An invalid item and a row one past the end both give null instead of reading outside the
    // list.
    EXPECT_EQ(model->GetHandle(wxDataViewItem()), nullptr);
    EXPECT_EQ(model->GetHandle(model->GetItem(files.count)), nullptr);
    // The entry point is a valid handle, but a directory that is not a row here, so the lookup
    // returns an invalid item.
    EXPECT_FALSE(model->FindHandle(entry).IsOk());
}

TEST_F(FileListModelTest, ListsTheFilesOfTheDirectorySet)
{
    struct Case {
        std::vector<std::string_view> path; // below the entry point; {"<root>"} for the root
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{}, {"zero", "B", "a", "ab", "abc", e_acute_name, "big"}},
        {{"<root>"}, {}},
        {{"data"}, {}},
        {{"data", "data/art"}, {"readme.txt"}},
        {{"data", "broken"}, {"<file hierarchy is corrupt>"}},
    };
    for (const Case& c : cases) {
        // The archive root is a null directory, which a path of names starting at the entry point
        // cannot express, so this marker stands for it.
        const bool root = c.path.size() == 1 && c.path[0] == "<root>";
        const void* directory = entry;
        for (std::string_view part : c.path)
            directory = root ? nullptr : child_dir(*archive, directory, part);
        model->SetDirectory(archive, directory);
        EXPECT_EQ(model->GetDirectory(), directory);
        EXPECT_EQ(RowNames(), c.names);
        EXPECT_TRUE(model->IsContainer(wxDataViewItem()));
        // Some cases have no rows, so this also asks about an item for a row that does not exist.
        // Rows are flat: none has children, and the parent of each is the invisible root, an
        // invalid item.
        EXPECT_FALSE(model->IsContainer(model->GetItem(0)));
        EXPECT_FALSE(model->GetParent(model->GetItem(0)).IsOk());
    }
}

// Asked for, sub-directories come first in every order, with their name and the sizes of all
// they hold, and no time; a directory of directories alone is no longer an empty list.
TEST_F(FileListModelTest, ListsSubDirectoriesFirstWhenAsked)
{
    // Set before the directory here; the end of the test switches it off with a directory already
    // shown.
    model->SetShowDirectories(true);
    model->SetDirectory(archive, Dir({"data"}));
    // "text\\" is stored with nothing after its last separator; broken's damaged file list
    // leaves broken itself listed.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"data/art", "deep", "", "broken", "scar"}));
    EXPECT_EQ(model->GetDirectoryRowCount(), 5u);
    const wxDataViewItem art = model->GetItem(0);
    EXPECT_TRUE(model->IsDirectoryRow(art));
    EXPECT_EQ(model->GetHandle(art), Dir({"data", "data/art"}));
    EXPECT_EQ(value_of(*model, art, 1), "3 bytes");
    EXPECT_EQ(value_of(*model, art, 2), "3 bytes");
    EXPECT_EQ(value_of(*model, art, 3), "");
    // A directory holding nothing shows a size of zero, not a blank as in the time column.
    EXPECT_EQ(value_of(*model, model->GetItem(1), 1), "0 bytes");

    model->SetDirectory(archive, entry);
    const std::vector<std::string> files{"zero", "B", "a", "ab", "abc", e_acute_name, "big"};
    std::vector<std::string> expected{"data"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(RowNames(), expected);
    // Everything below data: art's readme.txt.
    EXPECT_EQ(value_of(*model, model->GetItem(0), 1), "3 bytes");
    // Name ascending would put e_acute_name ahead of data, and size descending would put big ahead
    // of it, so these cases fail if directories are sorted among the files.
    for (const unsigned int col : {0u, 1u, 2u, 3u}) {
        for (const bool ascending : {true, false}) {
            model->SortByColumn(col, ascending);
            EXPECT_EQ(RowNames().front(), "data") << col << ascending;
            // The sign is the same in both directions: a directory row comes before a file
            // whatever the order, so this result must not be negated for descending.
            EXPECT_LT(model->Compare(model->GetItem(0), Row("big"), col, ascending), 0);
            EXPECT_GT(model->Compare(Row("zero"), model->GetItem(0), col, ascending), 0);
        }
    }
    EXPECT_FALSE(model->IsDirectoryRow(Row("big")));

    // Takes effect at once, without another SetDirectory: only the seven files remain.
    model->SetShowDirectories(false);
    EXPECT_EQ(model->GetDirectoryRowCount(), 0u);
    EXPECT_EQ(model->GetCount(), files.size());
}

// The sizes below a directory follow a hierarchy that loops no further than the loop, and
// count a directory listed twice once.
TEST(DirectoryTotals, ALoopEndsAndADirectoryListedTwiceCountsOnce)
{
    // ep > {a > (x: 10 bytes), b > (y: 7 bytes)}, where b lists the root again as its own
    // sub-directory, and c lists a's range: a loop, and one directory under two parents.
    DirSpec a{.name = "a", .files = {file("x", 10)}};
    // Directory numbers follow the hierarchy: 0 is the root, 1 is a. The range 0 to 1 therefore
    // leads back to the root, and c's range 1 to 2 leads to a.
    DirSpec b{.name = "b", .files = {file("y", 7)}, .first_directory = 0, .end_directory = 1};
    DirSpec c{.name = "c", .first_directory = 1, .end_directory = 2};
    const auto archive = open_spec(
        ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = {.dirs = {a, b, c}}}}});
    const void* entry = child_dir(*archive, nullptr, "ep");
    const subtree_totals all = total_below(*archive, entry);
    // x and y once each: 10 + 7 = 17. Counting a again through c would give 27, and following b
    // back to the root without remembering visited directories would not end.
    EXPECT_EQ(all.files, 2u);
    EXPECT_EQ(all.size, 17u);
    EXPECT_EQ(total_below(*archive, child_dir(*archive, entry, "a")).size, 10u);
    // The marker for a damaged item can be passed as a directory and counts as holding nothing.
    EXPECT_EQ(total_below(*archive, corrupt_item).files, 0u);
}

TEST_F(FileListModelTest, DamagedFileRangeShowsOneEmptyRow)
{
    model->SetDirectory(archive, Dir({"data", "broken"}));
    ASSERT_EQ(model->GetCount(), 1u);
    // The single row carries the marker handle, not a file's, so code that takes handles from rows
    // must expect it.
    EXPECT_EQ(model->GetHandle(model->GetItem(0)), corrupt_item);
    EXPECT_EQ(value_of(*model, model->GetItem(0), 0), "<file hierarchy is corrupt>");
    // The other columns stay blank, without even a zero size, because there is no file to
    // describe.
    for (unsigned int col = 1; col <= 5; ++col)
        EXPECT_EQ(value_of(*model, model->GetItem(0), col), "") << col;
}

TEST_F(FileListModelTest, DirectoryPathUsesSlashesAndEndsInOne)
{
    struct Case {
        std::vector<std::string_view> path;
        std::string expected;
    };
    // The path comes from the stored name, not from joining the names of the parents: the
    // directories stored as "text\\" and "\\scar" lie below data, yet give text/ and scar/.
    // Backslashes become slashes, a leading one is dropped and one already at the end is not
    // doubled.
    const Case cases[] = {
        {{}, ""},
        {{"data"}, "data/"},
        {{"data", "deep"}, "data/deep/"},     // stored with a backslash
        {{"data", "data/art"}, "data/art/"},       // stored with a forward slash
        {{"data", ""}, "text/"},              // stored ending in a backslash: no name
        {{"data", "broken"}, "data/broken/"},
        {{"data", "scar"}, "scar/"},          // stored with a leading backslash
    };
    for (const Case& c : cases) {
        model->SetDirectory(archive, Dir(c.path));
        EXPECT_EQ(model->GetDirectoryPath(), c.expected);
    }
    // Neither the archive root nor the damaged marker has a stored path to show, so both give an
    // empty string.
    model->SetDirectory(archive, nullptr);
    EXPECT_EQ(model->GetDirectoryPath(), "");
    model->SetDirectory(archive, corrupt_item);
    EXPECT_EQ(model->GetDirectoryPath(), "");
}

TEST(FileListModelEmpty, ShowsNothingWithoutAnArchive)
{
    // Built without the fixture, because SetDirectory must not have been called: every call below
    // has to cope with having no archive.
    wxObjectDataPtr<ArchiveFileListModel> model(new ArchiveFileListModel);
    EXPECT_EQ(model->GetCount(), 0u);
    EXPECT_EQ(model->GetDirectoryPath(), "");
    EXPECT_FALSE(model->IsContainer(wxDataViewItem()));
    // Both items name rows that do not exist; they compare as equal.
    EXPECT_EQ(model->Compare(model->GetItem(0), model->GetItem(1), 0, true), 0);
    EXPECT_EQ(value_of(*model, model->GetItem(0), 0), "");
    model->SortByColumn(1, true);
    EXPECT_EQ(model->GetCount(), 0u);
}

} // namespace
