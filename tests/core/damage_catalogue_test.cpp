// A catalogue of damaged and hostile archives, each made from a sound one by a recipe, with the
// outcome it must have: an exact refusal, a placeholder, or an answer that reads nothing outside
// the file. Every archive that opens is also walked completely, as the fuzzer walks it, and
// planned for extraction. A crash found later becomes one more row.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "extract/tree_walk.h"
#include "fuzz/walk_archive.h"
#include "io/memory_file.h"

namespace {

using namespace core_test;
using sga_test::BuiltArchive;
using sga_test::Storage;
using sga_test::to_bytes;

// Builds a small sound archive, damages chosen bytes and compares the outcome, as text, with the
// one expected for each supported version. outcome() is the path each catalogue row takes: build,
// damage, open from memory, walk, observe. The put_ helpers find the bytes through the layout the
// builder returns, because field widths differ between versions. content_of() and plan_of() turn
// exceptions into text, so a result and a failure compare alike. The rows address files and
// directories of this tree by name and by index, so a change to the tree affects them. A last test
// varies stored names instead of bytes.
sga_test::ArchiveSpec sound_archive(unsigned version)
{
    sga_test::DirSpec deep{.name = "deep", .files = {{.name = "b.txt", .content = to_bytes("bee")}}};
    sga_test::DirSpec data{.name = "data",
                           .files = {{.name = "a.bin",
                                      .content = sga_test::byte_buffer(5000, 'a'),
                                      .storage = Storage::zlib}},
                           .dirs = {deep}};
    sga_test::DirSpec root{.files = {{.name = "readme.txt", .content = to_bytes("read me")}},
                           .dirs = {data}};
    return {.version = version, .entry_points = {{.name = "Main", .root = root}}};
}

// Where the locator of table t (0 entry points, 1 directories, 2 files, 3 strings) lies.
std::uint64_t locator_at(const BuiltArchive& a, int table, bool count)
{
    // A locator is a four-byte offset followed by a count of four or two bytes, hence the stride
    // of 8 or 6. The count of table 2 lies at 2 * 8 + 4 = 20 in the wide form and at 2 * 6 + 4 =
    // 16 in the narrow one.
    const bool wide = a.layout.wide_counts;
    const std::uint64_t stride = wide ? 8 : 6;
    return a.in_data_header(table * stride + (count ? 4 : 0));
}

// The narrow form keeps the low 16 bits of the value, so a caller that wants the largest count has
// to choose it by width.
void put_count(BuiltArchive& a, int table, std::uint32_t value)
{
    if (a.layout.wide_counts)
        a.put_u32(locator_at(a, table, true), value);
    else
        a.put_u16(locator_at(a, table, true), static_cast<std::uint16_t>(value));
}

// Index field f of directory d (0 first_directory, 1 end_directory, 2 first_file, 3 end_file).
void put_index(BuiltArchive& a, std::size_t d, int f, std::uint32_t value)
{
    // The four indices follow the first four bytes of the record. Field 3 is at byte 16 when
    // indices are four bytes wide and at byte 10 when they are two.
    const std::uint64_t record = a.in_data_header(a.directories[d]);
    if (a.layout.wide_counts)
        a.put_u32(record + 4 + 4 * f, value);
    else
        a.put_u16(record + 4 + 2 * f, static_cast<std::uint16_t>(value));
}

// `field` is a byte offset within the file's record, not a field number, and the value is written
// as 32 bits. Offset 0 is the name, as the rows about names use it.
void put_file_field(BuiltArchive& a, std::size_t file, std::uint32_t field, std::uint32_t value)
{
    a.put_u32(a.in_data_header(a.files[file]) + field, value);
}

// Opens the damaged bytes and describes what came of it.
using observer = std::function<std::string(const Archive&, const BuiltArchive&)>;

// One row of the catalogue. `applies` picks the versions that have the field to be damaged, and
// `expected` takes the version because some messages contain it.
struct damage_case {
    const char* name;
    std::function<bool(unsigned)> applies;
    std::function<void(BuiltArchive&)> damage;
    observer observe; // may be empty: then only "opened"
    std::function<std::string(unsigned)> expected;
};

bool all(unsigned) { return true; }
// The text is captured by value, so it lives as long as the row that holds the function.
std::function<std::string(unsigned)> same(std::string text)
{
    return [text](unsigned) { return text; };
}

// Reduces reading an entry to one string: its bytes, a word for a missing file or a missing
// mapping, or the message thrown. An exception that is not a runtime_error passes through and
// fails the test.
std::string content_of(const Archive& archive, const void* file)
{
    try {
        std::shared_ptr<File> content = archive.open_file(file);
        if (!content)
            return "no content";
        // The length is passed as 32 bits, which still holds 0xFFFFFFFF, the largest size that a
        // row below claims.
        shared_bytes bytes = content->map(0, static_cast<std::uint32_t>(content->size()));
        if (!bytes)
            return "unmappable";
        return std::string(bytes->begin, bytes->end);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

std::string plan_of(const Archive& archive)
{
    // Does nothing with the items. What matters is whether the walk over the whole tree gets to
    // its end or throws.
    struct quiet : tree_visitor {
        void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                       const item_range&) override
        {
        }
        void file(const void*, const std::string&, const std::wstring&) override {}
    } visitor;
    try {
        walk_tree(archive, nullptr, visitor);
        return "planned";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

const void* data_dir(const Archive& a) { return find_directory(a, nullptr, {"Main", "data"}); }

bool has_storage_byte(unsigned v) { return sga_test::layout(v).file_storage.has_value(); }

// Reads an optional field of the layout without testing it, so a row may use this only together
// with has_storage_byte.
std::uint64_t storage_byte(const BuiltArchive& a, const std::string& path)
{
    return a.in_data_header(a.files[a.file_index(path)]) + *a.layout.file_storage;
}

std::string outcome(unsigned version, const damage_case& c)
{
    // Built anew for each case, so no damage carries over to the next row.
    BuiltArchive built = sga_test::build_archive(sound_archive(version));
    c.damage(built);
    std::shared_ptr<Archive> archive;
    try {
        // Only opening is inside the try block. An exception from the walk below is not turned
        // into an outcome but fails the test.
        archive = open_archive(make_memory_file(built.bytes));
    } catch (const std::runtime_error& error) {
        // The prefix tells a refusal to open apart from the same kind of message thrown later,
        // while reading or planning.
        return std::string("refused: ") + error.what();
    }
    walk_archive(*archive); // must simply finish, reading nothing outside the mappings
    return c.observe ? c.observe(*archive, built) : "opened";
}

// Each row gives its name, the versions it applies to, the damage, the observer and the expected
// text. Rows that expect a refusal leave the observer empty, because it would not be reached.
const damage_case catalogue[] = {
    // Header fields.
    {"data header size 0", all,
     [](BuiltArchive& a) { a.put_u32(a.layout.data_header_size_field, 0); }, {},
     same("refused: Invalid data header range")},
    {"data header size at its maximum", all,
     [](BuiltArchive& a) { a.put_u32(a.layout.data_header_size_field, 0xFFFFFFFF); }, {},
     same("refused: Invalid data header range")},
    {"data header one byte past the end of the file", all,
     [](BuiltArchive& a) {
         // Makes the header end one byte after the file does. In a file of 1000 bytes with the
         // header at 200, the size becomes 801 and the end 1001.
         a.put_u32(a.layout.data_header_size_field,
                   static_cast<std::uint32_t>(a.bytes.size() - a.data_header_offset + 1));
     },
     {}, same("refused: Invalid data header range")},
    {"data header shorter than its locators", all,
     [](BuiltArchive& a) { a.put_u32(a.layout.data_header_size_field, a.layout.locators_size - 1); },
     {}, same("refused: Invalid data header range")},
    {"data header exactly its locators", all,
     [](BuiltArchive& a) {
         // The smallest size accepted; the row before this one is a byte shorter and is refused.
         // The tables must move along, so each offset is set to the end of the header, with a
         // count of 0, and the archive opens with an empty root.
         a.put_u32(a.layout.data_header_size_field, a.layout.locators_size);
         for (int t = 0; t < 4; ++t) {
             a.put_u32(locator_at(a, t, false), a.layout.locators_size);
             put_count(a, t, 0);
         }
     },
     [](const Archive& a, const BuiltArchive&) { return std::to_string(a.directories(nullptr).count); },
     same("0")},
    {"data header offset past the end of the file",
     [](unsigned v) { return sga_test::layout(v).data_header_offset_field.has_value(); },
     [](BuiltArchive& a) {
         // Both values lie so close to the top of their width that adding the header's size would
         // wrap round to a small number. A range check done by plain addition would then let them
         // pass.
         if (a.layout.wide_offsets)
             a.put_u64(*a.layout.data_header_offset_field, ~0ull - 4);
         else
             a.put_u32(*a.layout.data_header_offset_field, 0xFFFFFFF0);
     },
     {}, same("refused: Invalid data header range")},
    {"platform 0", [](unsigned v) { return v != 2; },
     [](BuiltArchive& a) { a.put_u32(*a.layout.platform_field, 0); }, {},
     same("refused: Unsupported platform value: 0")},
    {"platform at its maximum", [](unsigned v) { return v != 2; },
     [](BuiltArchive& a) { a.put_u32(*a.layout.platform_field, 0xFFFFFFFF); }, {},
     same("refused: Unsupported platform value: 4294967295")},
    {"version 2 ignores what would be a platform elsewhere", [](unsigned v) { return v == 2; },
     [](BuiltArchive& a) { a.put_u32(148, 0); a.put_u32(168, 0); }, {}, same("opened")},
    // Below version 9 the sum wraps in 32 bits: the entry's own offset (past a per-file header
    // in versions 2, 4 and 5) is taken off so that the entry starts at the last byte they name.
    {"data area offset at its maximum", all,
     [](BuiltArchive& a) {
         // The distance of the entry's data from the start of the data area. If it is 260, the
         // narrow field gets 0xFFFFFEFB, and adding the 260 again gives 0xFFFFFFFF without
         // wrapping.
         const std::uint64_t record = a.file_data[a.file_index("readme.txt")] - a.data_offset;
         if (a.layout.wide_offsets)
             a.put_u64(a.layout.data_offset_field, ~0ull);
         else
             a.put_u32(a.layout.data_offset_field, static_cast<std::uint32_t>(0xFFFFFFFF - record));
     },
     [](const Archive& a, const BuiltArchive&) {
         // The archive still opens with such an offset; the damage shows when the entry's content
         // is mapped.
         return content_of(a, find_file(a, find_directory(a, nullptr, {"Main"}), "readme.txt"));
     },
     same("unmappable")},

    // Table locators.
    {"string table offset one past the data header", all,
     [](BuiltArchive& a) { a.put_u32(locator_at(a, 3, false), a.data_header_size + 1); }, {},
     same("refused: Invalid offset within data header for char")},
    {"every table offset at its maximum names the entry points", all,
     [](BuiltArchive& a) {
         // With four bad offsets at once, the message tells which table is reported first.
         for (int t = 0; t < 4; ++t)
             a.put_u32(locator_at(a, t, false), 0xFFFFFFFF);
     },
     {},
     [](unsigned v) {
         // The message contains a type name with the version in it, so this row needs a function
         // of the version instead of a fixed text.
         return "refused: Invalid offset within data header for struct sga_structs::entry_point_t<" +
                std::to_string(v) + ">";
     }},
    {"file table at the end of the data header with count 0", all,
     [](BuiltArchive& a) {
         // An offset equal to the header's size is still valid, while one more is refused, as the
         // row on the string table shows. The archive therefore opens, but its directories refer
         // to files that the table no longer has, and planning stops at the root.
         a.put_u32(locator_at(a, 2, false), a.data_header_size);
         put_count(a, 2, 0);
     },
     [](const Archive& a, const BuiltArchive&) { return plan_of(a); },
     same("The file hierarchy of the archive is corrupt in <root>")},
    {"counts at their maximum are cut to the records inside", all,
     [](BuiltArchive& a) {
         // Stops before table 3, so the string table keeps its count.
         for (int t = 0; t < 3; ++t)
             put_count(a, t, a.layout.wide_counts ? 0xFFFFFFFF : 0xFFFF);
     },
     [](const Archive& a, const BuiltArchive& b) {
         // Every table now runs to the end of the data header.
         const archive_info info = a.info();
         // The bytes from the file table to the end of the header. With 100 bytes and records of
         // 20, the count would have to be cut to 5. The comparison is turned into text, so "1"
         // means that it held.
         const std::uint32_t room = b.data_header_size - b.file_table;
         return std::to_string(info.files == room / b.layout.file_size);
     },
     same("1")},

    // Names.
    {"name offset one past the string table", all,
     [](BuiltArchive& a) {
         // The offset counts from the start of the string table, so this value lands one byte
         // beyond the end of the header. The name must come back as a placeholder, with the file
         // still listed.
         put_file_field(a, 0, 0, a.data_header_size - a.string_table + 1);
     },
     [](const Archive& a, const BuiltArchive&) {
         return file_names(a, find_directory(a, nullptr, {"Main"}))[0];
     },
     same("<invalid name>")},
    {"last name without a NUL runs to the end of the data header", all,
     [](BuiltArchive& a) {
         // Point the first file's name at the data header's last byte, made a letter.
         a.put_u8(a.in_data_header(a.data_header_size - 1), 'z');
         // Leaves a name of one letter with no terminator after it. Reading has to stop at the end
         // of the header, which gives "z".
         put_file_field(a, 0, 0, a.data_header_size - 1 - a.string_table);
     },
     [](const Archive& a, const BuiltArchive&) {
         return file_names(a, find_directory(a, nullptr, {"Main"}))[0];
     },
     same("z")},

    // Hierarchy.
    {"a directory listing itself", all,
     [](BuiltArchive& a) {
         const std::size_t d = a.directory_index("data");
         // A range is the first index and the one after the last. With d = 2 it becomes 2 to 3,
         // which holds just the directory itself, so a walk without a check for loops would not
         // end.
         put_index(a, d, 0, static_cast<std::uint32_t>(d));
         put_index(a, d, 1, static_cast<std::uint32_t>(d + 1));
     },
     [](const Archive& a, const BuiltArchive&) { return plan_of(a); },
     same("The file hierarchy of the archive loops at data/data")},
    {"a directory listing its ancestor", all,
     [](BuiltArchive& a) {
         // The builder looks directories up by paths with backslashes, while the message expected
         // below joins the names with slashes.
         const std::size_t d = a.directory_index("data\\deep");
         const auto parent = static_cast<std::uint32_t>(a.directory_index("data"));
         put_index(a, d, 0, parent);
         put_index(a, d, 1, parent + 1);
     },
     [](const Archive& a, const BuiltArchive&) { return plan_of(a); },
     same("The file hierarchy of the archive loops at data/deep/data")},
    {"a sub-directory range past its table", all,
     [](BuiltArchive& a) { put_index(a, a.directory_index("data"), 1, 200); },
     [](const Archive& a, const BuiltArchive&) {
         // Listing and planning answer the same damage differently: the list shows one
         // placeholder, and the plan is refused.
         return directory_names(a, data_dir(a))[0] + " / " + plan_of(a);
     },
     same("<file hierarchy is corrupt> / The file hierarchy of the archive is corrupt in data")},
    {"a reversed file range gives the corrupt marker", all,
     [](BuiltArchive& a) {
         // The range starts at 1 and ends at 0. Subtracting these as unsigned numbers would give a
         // huge count, so the range has to be recognised as reversed first.
         put_index(a, a.directory_index("data"), 2, 1);
         put_index(a, a.directory_index("data"), 3, 0);
     },
     [](const Archive& a, const BuiltArchive&) {
         const item_range files = a.files(data_dir(a));
         // The marker stands where a file would and may be passed to open_file, which must answer
         // with no file and not follow it as a record.
         return std::to_string(files.first == corrupt_item) + " " + content_of(a, files.first);
     },
     same("1 no content")},
    {"a root directory index past the table", all,
     [](BuiltArchive& a) {
         if (a.layout.wide_counts)
             a.put_u32(a.in_data_header(a.entry_points[0]) + 128, 1000);
         else
             a.put_u16(a.in_data_header(a.entry_points[0]) + 128, 1000);
     },
     [](const Archive& a, const BuiltArchive&) {
         const void* entry = a.directories(nullptr).first;
         // The entry point is still listed, but it must appear empty: a sum of 0 means neither
         // directories nor files.
         return std::to_string(a.directories(entry).count + a.files(entry).count);
     },
     same("0")},

    // Entry data.
    {"stored entry past the end of the file", all,
     [](BuiltArchive& a) { put_file_field(a, 0, a.layout.file_data_offset, 0x7FFFFFF0); },
     [](const Archive& a, const BuiltArchive&) {
         return content_of(a, find_file(a, find_directory(a, nullptr, {"Main"}), "readme.txt"));
     },
     same("unmappable")},
    {"compressed entry claiming 4 GiB", all,
     [](BuiltArchive& a) {
         // The packed data yields 5000 bytes, far fewer than the 4294967295 claimed, so unpacking
         // must end in an error and not in a partly filled result.
         put_file_field(a, a.file_index("data\\a.bin"), a.layout.file_size_field, 0xFFFFFFFF);
     },
     [](const Archive& a, const BuiltArchive&) {
         return content_of(a, find_file(a, data_dir(a), "a.bin"));
     },
     same("Could not fully decompress data")},
    {"compressed entry whose packed bytes lie past the end", all,
     [](BuiltArchive& a) {
         put_file_field(a, a.file_index("data\\a.bin"), a.layout.file_data_offset, 0x7FFFFFF0);
     },
     [](const Archive& a, const BuiltArchive&) {
         // The stored entry with this same offset is merely unmappable. A compressed one has to be
         // unpacked first, so here the failure comes as an exception.
         return content_of(a, find_file(a, data_dir(a), "a.bin"));
     },
     same("Could not fully decompress data")},

    // The storage byte of version 10: encryption in its high four bits, the kind in its low.
    {"encrypted entries give their message and the others their content", has_storage_byte,
     [](BuiltArchive& a) {
         // 0x10 has 1 in its high four bits and 0 in its low, and 0xF1 has 15 and 1. Both must
         // count as encrypted, whatever kind the low bits give.
         a.put_u8(storage_byte(a, "readme.txt"), 0x10);
         a.put_u8(storage_byte(a, "data\\a.bin"), 0xF1);
     },
     [](const Archive& a, const BuiltArchive&) {
         const void* main = find_directory(a, nullptr, {"Main"});
         // The untouched b.txt shows that encryption is judged entry by entry. Planning succeeds
         // as well, because it does not depend on the content of the entries.
         return content_of(a, find_file(a, main, "readme.txt")) + " / " +
                content_of(a, find_file(a, data_dir(a), "a.bin")) + " / " +
                content_of(a, find_file(a, find_directory(a, data_dir(a), {"deep"}), "b.txt")) +
                " / " + plan_of(a);
     },
     same("readme.txt is encrypted / a.bin is encrypted / bee / planned")},
    {"a compressed kind on equal sizes is read as stored", has_storage_byte,
     [](BuiltArchive& a) { a.put_u8(storage_byte(a, "readme.txt"), 0x02); },
     [](const Archive& a, const BuiltArchive&) {
         // The low bits name a compressed kind, but the packed and unpacked sizes are both 7, and
         // the equal sizes decide.
         return content_of(a, find_file(a, find_directory(a, nullptr, {"Main"}), "readme.txt"));
     },
     same("read me")},
};

class DamageCatalogue : public ::testing::TestWithParam<unsigned> {};

TEST_P(DamageCatalogue, EachCaseHasItsOutcome)
{
    for (const damage_case& c : catalogue) {
        if (!c.applies(GetParam()))
            continue;
        // A mismatch is reported with the row's name and does not stop the loop, so one run shows
        // the failing rows together.
        EXPECT_EQ(outcome(GetParam(), c), c.expected(GetParam())) << c.name;
    }
}

// Makes one test for each version, so a failure shows the version in the test's name.
INSTANTIATE_TEST_SUITE_P(AllVersions, DamageCatalogue, ::testing::ValuesIn(all_versions),
                         version_name);

// Names that must never become a path component, and one that merely is long.
TEST(DamageCatalogue, HostileNamesAreShownButNeverPlanned)
{
    struct name_case {
        std::string stored;
        std::string shown;
        std::string plan;
    };
    // A backslash separates path parts, so "a\b" is shown as "b" and can be planned. A slash does
    // not separate here and makes the name unusable, as do ".." and an empty name. Length alone is
    // no reason to refuse.
    const name_case cases[] = {
        {"..", "..", "Cannot extract the item named '..' in <root>: it is not a usable file name"},
        {"a/b", "a/b", "Cannot extract the item named 'a/b' in <root>: it is not a usable file name"},
        {"a\\b", "b", "planned"},
        {"", "", "Cannot extract the item named '' in <root>: it is not a usable file name"},
        {std::string(5000, 'n'), std::string(5000, 'n'), "planned"},
    };
    for (unsigned version : all_versions) {
        for (const name_case& c : cases) {
            sga_test::ArchiveSpec recipe = sound_archive(version);
            // Added at the end of the entry point's files, so that names.back() below is this
            // file.
            recipe.entry_points[0].root.files.push_back({.name = c.stored, .content = to_bytes("x")});
            const auto archive = open_built(sga_test::build_archive(recipe));
            const auto names = file_names(*archive, find_directory(*archive, nullptr, {"Main"}));
            EXPECT_EQ(names.back(), c.shown) << version;
            // Just the first ten characters go into the failure message, because one of the names
            // has 5000.
            EXPECT_EQ(plan_of(*archive), c.plan) << version << " " << c.stored.substr(0, 10);
        }
    }
}

} // namespace
