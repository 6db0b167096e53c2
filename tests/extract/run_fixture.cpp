// Scratch directories, archive building and tree reading for the extraction tests.
#include "run_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "archive/name_text.h"
#include "archive/open_archive.h"
#include "io/mapped_file.h"
#include "io/memory_file.h"
#include "testsupport/fresh_directory.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace extract_test {

namespace {

// Paths in tests are UTF-8, as in the program; the standard library's narrow strings on Windows
// are the code page's.
fs::path native(const std::string& utf8)
{
    // The char8_t string tells the path that its bytes are UTF-8 whatever the platform's narrow
    // encoding is: the two bytes C3 A9 become one é.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8(const fs::path& path)
{
    // The generic form separates with '/' on each platform, which is the separator that
    // add_expected puts into its keys.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

scratch_dir::scratch_dir()
    : m_path(sga_test::make_fresh_directory(fs::temp_directory_path().string(), "tarnwick-extract-"))
{
}

scratch_dir::~scratch_dir()
{
    // The overload that takes an error code reports a failed removal through it instead of
    // throwing; an exception leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::shared_ptr<Archive> open_built(const sga_test::BuiltArchive& built)
{
    return open_archive(make_memory_file(built.bytes));
}

std::shared_ptr<Archive> open_on_disk(const sga_test::BuiltArchive& built, const std::string& path)
{
    sga_test::write_file(path, built);
    // A null result becomes an exception that names the path, so that a test stops here and not at
    // a later use of the archive.
    std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("cannot open " + path);
    return open_archive(std::move(file));
}

std::vector<std::string> names_in(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(native(directory)))
        names.push_back(utf8(entry.path().filename()));
    // A directory iterator promises no order, so callers could not compare the result with a fixed
    // list without this.
    std::sort(names.begin(), names.end());
    return names;
}

disk_tree read_tree(const std::string& root)
{
    disk_tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(native(root))) {
        // Keys are relative to the root, such as "art/deep/deep.txt", and so do not depend on
        // where the scratch directory lies.
        std::string relative = utf8(fs::relative(entry.path(), native(root)));
        if (entry.is_directory())
            tree[relative + "/"] = "<dir>";
        else
            tree[relative] = read_file(utf8(entry.path()));
    }
    return tree;
}

namespace {

// Walks the description depth first. `prefix` is empty or ends in '/', and each directory gets a
// key of its own, so that empty ones are expected too. Names are converted to text but not made
// safe or numbered, so the result fits trees whose names need neither.
void add_expected(const sga_test::DirSpec& dir, const std::string& prefix, disk_tree& tree)
{
    for (const sga_test::FileSpec& file : dir.files)
        tree[prefix + native_path_text(name_text(file.name))] =
            std::string(file.content.begin(), file.content.end());
    for (const sga_test::DirSpec& sub : dir.dirs) {
        const std::string path = prefix + native_path_text(name_text(sub.name)) + "/";
        tree[path] = "<dir>";
        add_expected(sub, path, tree);
    }
}

// Compares the bytes stored in the archive, so a caller passes "caf\xE9.txt" and not its UTF-8
// form. A missing name marks the test as failed but lets it go on with null, which as a parent
// stands for the entry points.
const void* child(const Archive& archive, item_range list, std::string_view name)
{
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const range<const char*> n = archive.name(list.at(i));
        if (std::string_view(n.begin, n.length()) == name)
            return list.at(i);
    }
    ADD_FAILURE() << "no item named " << name;
    return nullptr;
}

// Overwrites one of a directory record's four indices, which follow its first 4 bytes. Field 3
// lies 4 + 3 * 4 = 16 bytes into the record with wide counts and 4 + 3 * 2 = 10 bytes with narrow
// ones, where the value is cut to 16 bits.
void put_index(sga_test::BuiltArchive& built, std::size_t directory, unsigned field,
               std::uint32_t value)
{
    const bool wide = built.layout.wide_counts;
    const std::uint64_t at =
        built.in_data_header(built.directories.at(directory)) + 4 + field * (wide ? 4 : 2);
    if (wide)
        built.put_u32(at, value);
    else
        built.put_u16(at, static_cast<std::uint16_t>(value));
}

} // namespace

disk_tree expected_tree(const sga_test::DirSpec& dir)
{
    disk_tree tree;
    add_expected(dir, "", tree);
    return tree;
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string; tests that must tell it from an empty
    // file also look at the directory.
    std::ifstream in(native(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text_file(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the text is on disk when the
    // function returns. Earlier content is dropped.
    std::ofstream(native(path), std::ios::binary) << text;
}

const void* child_directory(const Archive& archive, const void* parent, std::string_view name)
{
    return child(archive, archive.directories(parent), name);
}

const void* child_file(const Archive& archive, const void* parent, std::string_view name)
{
    return child(archive, archive.files(parent), name);
}

void set_sub_directories(sga_test::BuiltArchive& built, std::size_t directory, std::uint32_t first,
                         std::uint32_t end)
{
    put_index(built, directory, 0, first);
    put_index(built, directory, 1, end);
}

void set_files(sga_test::BuiltArchive& built, std::size_t directory, std::uint32_t first,
               std::uint32_t end)
{
    put_index(built, directory, 2, first);
    put_index(built, directory, 3, end);
}

// A xorshift generator: equal length and seed give equal bytes, and a shorter pattern is the
// beginning of a longer one with the same seed. The start value keeps the state from zero for
// small seeds, since a zero state would stay zero.
sga_test::byte_buffer pattern(std::size_t length, unsigned seed)
{
    sga_test::byte_buffer bytes(length);
    std::uint32_t x = 2463534242u + seed;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x % 7 == 0 ? 'a' : x); // some runs for the deflater
    }
    return bytes;
}

void recording_progress::range(int total) { events.push_back("range " + std::to_string(total)); }
void recording_progress::value(int done) { events.push_back("value " + std::to_string(done)); }
void recording_progress::status(const std::wstring& text)
{
    events.push_back("status " + native_path_text(text));
}
void recording_progress::yield() { events.push_back("yield"); }

} // namespace extract_test
