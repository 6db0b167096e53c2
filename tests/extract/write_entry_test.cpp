// Writing one entry: chunks of 1 MiB, byte-exact output, and each failure's text.
#include "extract/write_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "run_fixture.h"
#include "sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;
using map_call = std::pair<std::uint64_t, std::uint32_t>;

// Passes everything through to a real archive and notes each map call on the contents it hands out.
class counting_archive final : public Archive {
public:
    explicit counting_archive(std::shared_ptr<Archive> inner) : m_inner(std::move(inner)) {}

    std::vector<map_call> calls;

    range<const char*> name(const void* item) const override { return m_inner->name(item); }
    const char* directory_path(const void* item) const override
    {
        return m_inner->directory_path(item);
    }
    item_range directories(const void* item) const override
    {
        return m_inner->directories(item);
    }
    item_range files(const void* item) const override { return m_inner->files(item); }
    std::optional<std::uint32_t> property(const void* item, file_property kind) const override
    {
        return m_inner->property(item, kind);
    }
    range<const unsigned char*> file_block(const void* item) const override
    {
        return m_inner->file_block(item);
    }
    std::shared_ptr<File> open_file(const void* item) const override
    {
        std::shared_ptr<File> content = m_inner->open_file(item);
        if (!content)
            return content;
        return std::make_shared<counting_file>(std::move(content),
                                               const_cast<std::vector<map_call>&>(calls));
    }
    archive_info info() const override { return m_inner->info(); }
    std::optional<entry_location> locate(const void* item) const override
    {
        return m_inner->locate(item);
    }
    std::shared_ptr<File> archive_file() const override { return m_inner->archive_file(); }

private:
    class counting_file final : public File {
    public:
        counting_file(std::shared_ptr<File> inner, std::vector<map_call>& calls)
            : m_inner(std::move(inner)), m_calls(calls)
        {
        }
        shared_bytes map(std::uint64_t offset, std::uint32_t length) override
        {
            m_calls.emplace_back(offset, length);
            return m_inner->map(offset, length);
        }
        std::uint64_t size() override { return m_inner->size(); }

    private:
        std::shared_ptr<File> m_inner;
        std::vector<map_call>& m_calls;
    };

    std::shared_ptr<Archive> m_inner;
};

struct one_file {
    sga_test::ArchiveSpec recipe;
    std::shared_ptr<Archive> archive;
    const void* item;
};

one_file archive_with(sga_test::FileSpec file, unsigned version = 7)
{
    one_file f;
    f.recipe = {.version = version,
                .entry_points = {{.name = "e", .root = {.files = {std::move(file)}}}}};
    f.archive = open_built(sga_test::build_archive(f.recipe));
    f.item = f.archive->files(f.archive->directories(nullptr).at(0)).at(0);
    return f;
}

std::string text_of(const sga_test::byte_buffer& bytes) { return {bytes.begin(), bytes.end()}; }

std::string write_error(const one_file& f, const std::string& path)
{
    try {
        write_entry_to_file(*f.archive, f.item, path, "e/f.bin");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// --- Chunks ---------------------------------------------------------------------------------

struct ChunkCase {
    std::size_t size;
    sga_test::Storage storage;
    std::vector<map_call> calls;

    friend void PrintTo(const ChunkCase& c, std::ostream* os)
    {
        *os << c.size << " bytes, storage " << static_cast<int>(c.storage);
    }
};

class Chunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Chunks, AreMappedAndWrittenAtMostOneMebibyteAtATime)
{
    const ChunkCase& c = GetParam();
    const sga_test::byte_buffer content = pattern(c.size, 9);
    one_file f = archive_with({.name = "f.bin", .content = content, .storage = c.storage});
    counting_archive counted(f.archive);
    scratch_dir out;

    EXPECT_EQ(write_entry_to_file(counted, f.item, out / "f.bin", "e/f.bin"), c.size);

    EXPECT_EQ(counted.calls, c.calls);
    EXPECT_EQ(read_file(out / "f.bin"), text_of(content));
}

constexpr std::uint32_t MiB = 1048576;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Chunks,
    ::testing::Values(ChunkCase{0, sga_test::Storage::stored, {}},
                      ChunkCase{1, sga_test::Storage::stored, {{0, 1}}},
                      ChunkCase{MiB, sga_test::Storage::stored, {{0, MiB}}},
                      ChunkCase{MiB + 1, sga_test::Storage::stored, {{0, MiB}, {MiB, 1}}},
                      ChunkCase{MiB, sga_test::Storage::zlib, {{0, MiB}}},
                      ChunkCase{MiB + 1, sga_test::Storage::zlib, {{0, MiB}, {MiB, 1}}},
                      ChunkCase{2 * MiB + 7, sga_test::Storage::gzip,
                                {{0, MiB}, {MiB, MiB}, {2 * MiB, 7}}}));

TEST(WriteEntry, TruncatesALongerExistingFile)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("short")});
    scratch_dir out;
    write_text_file(out / "f.bin", "a much longer text that was there before");

    write_entry_to_file(*f.archive, f.item, out / "f.bin", "e/f.bin");

    EXPECT_EQ(read_file(out / "f.bin"), "short");
}

// --- Failures -------------------------------------------------------------------------------

TEST(WriteEntry, OutputThatCannotBeOpened)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("x")});
    scratch_dir out;

    EXPECT_EQ(write_error(f, out / "missing/f.bin"),
              "Could not open " + out / "missing/f.bin" + " for writing");
}

TEST(WriteEntry, WriteFailureNamesTheChunk)
{
    one_file f = archive_with({.name = "f.bin", .content = pattern(MiB + 1)});

    EXPECT_EQ(write_error(f, "/dev/full"), "Could not write 1048576 bytes at 0 for /dev/full");
}

TEST(WriteEntry, UnmappableChunkNamesTheExtractedItem)
{
    // A stored entry whose bytes lie past the end of the archive file.
    one_file f = archive_with({.name = "f.bin", .content = pattern(10), .data_offset = 1u << 30});
    scratch_dir out;

    EXPECT_EQ(write_error(f, out / "f.bin"), "Could not map 10 bytes at 0 of e/f.bin");
    EXPECT_EQ(fs::file_size(out / "f.bin"), 0u);
}

TEST(WriteEntry, FailedInflationLeavesAnEmptyFile)
{
    one_file f = archive_with({.name = "f.bin",
                               .content = pattern(100),
                               .storage = sga_test::Storage::zlib,
                               .packed = sga_test::to_bytes("garbage!")});
    scratch_dir out;

    EXPECT_EQ(write_error(f, out / "f.bin"), "Could not fully decompress data");
    EXPECT_EQ(fs::file_size(out / "f.bin"), 0u);
}

// Encrypted content is refused before the output is opened: no file, not even an empty one, may
// stand for it on disk, and nothing goes to a descriptor either.
TEST(WriteEntry, EncryptedContentWritesNothing)
{
    for (sga_test::Storage storage : {sga_test::Storage::stored, sga_test::Storage::zlib}) {
        one_file f = archive_with(
            {.name = "f.bin", .content = pattern(100), .storage = storage, .encryption = 1}, 10);
        scratch_dir out;

        EXPECT_EQ(write_error(f, out / "f.bin"), "f.bin is encrypted");
        EXPECT_FALSE(fs::exists(out / "f.bin"));

        write_text_file(out / "descriptor.bin", "");
        const int fd = ::open((out / "descriptor.bin").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_THROW(write_entry_to_descriptor(*f.archive, f.item, fd, "output", "e/f.bin"),
                     std::runtime_error);
        ::close(fd);
        EXPECT_EQ(fs::file_size(out / "descriptor.bin"), 0u);
    }
}

// Items without content (a directory, the marker of a damaged list, the root) are never read
// and create no file.
class NotAFile : public ::testing::TestWithParam<int> {};

TEST_P(NotAFile, IsRefusedBeforeAnythingIsWritten)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("x")});
    const void* items[] = {f.archive->directories(nullptr).at(0), corrupt_item, nullptr};
    f.item = items[GetParam()];
    scratch_dir out;

    EXPECT_EQ(write_error(f, out / "f.bin"), "The archive holds no file content for e/f.bin");
    EXPECT_FALSE(fs::exists(out / "f.bin"));
}

INSTANTIATE_TEST_SUITE_P(Items, NotAFile, ::testing::Values(0, 1, 2));

} // namespace
