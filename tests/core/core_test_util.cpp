// Helpers shared by the core tests.
#include "core_test_util.h"

#include <filesystem>
#include <stdexcept>

#include "archive/open_archive.h"
#include "io/memory_file.h"
#include "testsupport/fresh_directory.h"

namespace core_test {

// Opens archives held in memory, looks items up by name, reads whole entries and builds the sample
// tree. Opening goes through open_bytes, and the name lookups share items, which turns an item
// range into a plain vector. Lookup and reading problems are recorded as non-fatal test failures
// and followed by a null or empty result, so the calling test carries on.
std::string version_name(const testing::TestParamInfo<unsigned>& info)
{
    return "v" + std::to_string(info.param);
}

std::shared_ptr<Archive> open_bytes(const sga_test::byte_buffer& bytes)
{
    return open_archive(make_memory_file(bytes));
}

std::shared_ptr<Archive> open_built(const sga_test::BuiltArchive& built)
{
    // Such an archive is not complete in bytes alone. logic_error does not derive from
    // runtime_error, so handlers that expect a damaged archive let this misuse through.
    if (!built.far.empty())
        throw std::logic_error("a far-placed archive must be written to disk");
    return open_bytes(built.bytes);
}

std::string open_error(const sga_test::byte_buffer& bytes)
{
    try {
        open_bytes(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string text(range<const char*> r) { return std::string(r.begin, r.end); }

std::string item_name(const Archive& archive, const void* item) { return text(archive.name(item)); }

std::vector<const void*> items(const item_range& list)
{
    std::vector<const void*> out;
    for (std::uint32_t i = 0; i < list.count; ++i)
        out.push_back(list.at(i));
    return out;
}

std::vector<std::string> directory_names(const Archive& archive, const void* item)
{
    std::vector<std::string> out;
    for (const void* child : items(archive.directories(item)))
        out.push_back(item_name(archive, child));
    return out;
}

std::vector<std::string> file_names(const Archive& archive, const void* item)
{
    std::vector<std::string> out;
    for (const void* child : items(archive.files(item)))
        out.push_back(item_name(archive, child));
    return out;
}

const void* find_directory(const Archive& archive, const void* item,
                           const std::vector<std::string>& names)
{
    // An empty list returns the starting item unchanged. Each name is looked up among the children
    // of the directory found before it.
    for (const std::string& name : names) {
        const void* found = nullptr;
        // There is no break, so the last of several equal names wins, whereas find_file returns
        // the first.
        for (const void* child : items(archive.directories(item)))
            if (item_name(archive, child) == name)
                found = child;
        if (!found) {
            ADD_FAILURE() << "no directory named \"" << name << "\"";
            // Null also stands for the root, so a caller that goes on with this result searches
            // from the root.
            return nullptr;
        }
        item = found;
    }
    return item;
}

const void* find_file(const Archive& archive, const void* directory, const std::string& name)
{
    for (const void* child : items(archive.files(directory)))
        if (item_name(archive, child) == name)
            return child;
    ADD_FAILURE() << "no file named \"" << name << "\"";
    return nullptr;
}

std::string read_all(File& file)
{
    const std::uint64_t size = file.size();
    // The length is narrowed to 32 bits, so this suits content below 4 GiB.
    shared_bytes bytes = file.map(0, static_cast<std::uint32_t>(size));
    // Only a null range is a failure; an empty file gives a valid range without bytes.
    if (!bytes) {
        ADD_FAILURE() << "content of " << size << " bytes could not be mapped";
        return {};
    }
    return std::string(bytes->begin, bytes->end);
}

namespace {

sga_test::FileSpec text_file(const std::string& name, const std::string& content,
                             sga_test::Storage storage, std::uint32_t time)
{
    sga_test::FileSpec f;
    f.name = name;
    f.content = sga_test::to_bytes(content);
    f.storage = storage;
    f.modification_time = time;
    // Values wrap at 256: time 300 starts the block at 44, so the sample files get differing
    // blocks.
    for (std::size_t i = 0; i < f.block.size(); ++i)
        f.block[i] = static_cast<unsigned char>(time + i);
    return f;
}

std::string lines(const std::string& line, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += line + " " + std::to_string(i) + "\n";
    return out;
}

} // namespace

sga_test::ArchiveSpec sample_spec(unsigned version)
{
    using sga_test::DirSpec;
    using sga_test::Storage;

    DirSpec art{.name = "art"};
    art.files = {text_file("red.txt", "red", Storage::stored, 100),
                 text_file("blue.txt", lines("blue", 50), Storage::zlib, 200)};
    DirSpec text_dir{.name = "text"};
    text_dir.files = {text_file("story.txt", lines("once upon a time", 40), Storage::gzip, 300),
                      text_file("notes.txt", "", Storage::stored, 400)};
    DirSpec data{.name = "data"};
    // Directories are copied into their parent, so art and text_dir must be filled before this
    // line, and data before it joins root.
    data.dirs = {art, text_dir, DirSpec{.name = "empty"}};
    DirSpec root;
    root.files = {text_file("readme.txt", "read me first\n", Storage::stored, 500)};
    root.dirs = {data};

    sga_test::ArchiveSpec recipe;
    recipe.version = version;
    recipe.entry_points.push_back({"Main", root});
    return recipe;
}

TempDir::TempDir() : dir_(sga_test::make_fresh_directory(testing::TempDir(), "tarnwick-core-"))
{
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

} // namespace core_test
