// Writing one entry: chunks of 1 MiB, byte-exact output, and each failure's text.
#include "extract/write_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "file_size_limit.h"
#include "run_fixture.h"
#include "sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;
using map_call = std::pair<std::uint64_t, std::uint32_t>;

// Passes everything through to a real archive and notes each map call on the contents it hands out.
class counting_archive final : public Archive {
public:
    // The inner archive is shared, not copied. Since each override forwards its item unchanged,
    // item pointers taken from the inner archive can be used with this wrapper too.
    explicit counting_archive(std::shared_ptr<Archive> inner) : m_inner(std::move(inner)) {}

    // One (offset, length) pair for each map call, in call order. Every file opened through this
    // archive appends to the same list, so a test that wants the calls of one write needs a fresh
    // counting_archive.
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
    // Wraps what the real archive opens, so decoding stays the real one and the log shows just the
    // requests the code under test makes. The returned file refers to this object's list and must
    // not outlive it.
    std::shared_ptr<File> open_file(const void* item,
                                    content_buffers* buffers = nullptr) const override
    {
        std::shared_ptr<File> content = m_inner->open_file(item, buffers);
        // A failed open is passed on as null. Wrapping it would give the caller a non-null file
        // and hide the failure.
        if (!content)
            return content;
        // The interface makes open_file const, yet opening has to hand out a list that can grow.
        // The cast is well defined as long as the counting_archive itself is not declared const,
        // as in the Chunks test.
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
            // Noted before forwarding, so a map that fails or throws still appears in the list.
            m_calls.emplace_back(offset, length);
            return m_inner->map(offset, length);
        }
        std::uint64_t size() override { return m_inner->size(); }

    private:
        std::shared_ptr<File> m_inner;
        // A reference into the counting_archive that opened this file, not a list of its own.
        std::vector<map_call>& m_calls;
    };

    std::shared_ptr<Archive> m_inner;
};

// An opened archive holding a single file, with the handle of that file. The handle comes from
// this archive, so the two stay together. NotAFile swaps the handle for other items before it
// writes.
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
    // The directories of the null item are the entry points, so the first at(0) is "e" and the
    // second is the one file in it. Both at calls rely on the recipe above having put exactly that
    // there.
    f.item = f.archive->files(f.archive->directories(nullptr).at(0)).at(0);
    return f;
}

std::string text_of(const sga_test::byte_buffer& bytes) { return {bytes.begin(), bytes.end()}; }

// Tries the write and gives back the error text. Success gives "(no error)", so a test expecting a
// failure sees a readable mismatch instead of an empty string. Exceptions other than
// std::runtime_error pass through and fail the test by themselves. The display name is fixed at
// "e/f.bin", which is why the expected messages name that.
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
    // The expected map calls, in order. An empty list means that the contents are not mapped
    // through a File at all, which holds for an empty entry and for a streamed one.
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
    // The item was taken from f.archive, but the write goes through the wrapper, so the calls are
    // counted while the contents remain those of the real archive.
    counting_archive counted(f.archive);
    scratch_dir out;

    // The result is the number of content bytes written, after decompression, whatever the
    // storage.
    EXPECT_EQ(write_entry_to_file(counted, f.item, out / "f.bin", "e/f.bin"), c.size);

    EXPECT_EQ(counted.calls, c.calls);
    EXPECT_EQ(read_file(out / "f.bin"), text_of(content));
}

// The largest chunk, 2 to the power 20 bytes. It has the type of a map length, so it fits the
// second half of a map_call without narrowing. The largest product used here, 20 * MiB + 5 =
// 20971525, is still far within 32 bits.
constexpr std::uint32_t MiB = 1048576;

// The sizes sit on both sides of a chunk border. Exactly 1 MiB gives one call and no empty second
// one; one byte more gives a second call of length 1 at 1048576. For 2 * MiB + 7 the calls start
// at 0, 1048576 and 2097152, the last for 7 bytes. Stored and packed entries must be split alike.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Chunks,
    ::testing::Values(ChunkCase{0, sga_test::Storage::stored, {}},
                      ChunkCase{1, sga_test::Storage::stored, {{0, 1}}},
                      ChunkCase{MiB, sga_test::Storage::stored, {{0, MiB}}},
                      ChunkCase{MiB + 1, sga_test::Storage::stored, {{0, MiB}, {MiB, 1}}},
                      ChunkCase{MiB, sga_test::Storage::zlib, {{0, MiB}}},
                      ChunkCase{MiB + 1, sga_test::Storage::zlib, {{0, MiB}, {MiB, 1}}},
                      ChunkCase{2 * MiB + 7, sga_test::Storage::gzip,
                                {{0, MiB}, {MiB, MiB}, {2 * MiB, 7}}},
                      // Packed bytes too many to read at once: streamed, never opened whole.
                      ChunkCase{20 * MiB + 5, sga_test::Storage::zlib, {}}));

TEST(WriteEntry, ReplacesALongerExistingFileAndLeavesNoTemporary)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("short")});
    scratch_dir out;
    // The old text is longer than the new one, so writing over it without cutting it off would
    // leave its tail behind "short" and fail the comparison.
    write_text_file(out / "f.bin", "a much longer text that was there before");

    write_entry_to_file(*f.archive, f.item, out / "f.bin", "e/f.bin");

    EXPECT_EQ(read_file(out / "f.bin"), "short");
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"f.bin"});
}

// A symbolic link at the output is replaced by the file; what it pointed to is left alone.
TEST(WriteEntry, ReplacesASymbolicLinkInsteadOfWritingThroughIt)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("new")});
    scratch_dir out;
    write_text_file(out / "target", "kept");
    // The link leads to an existing regular file. Opening the output path in the plain way would
    // follow the link and overwrite "target".
    fs::create_symlink(out / "target", out / "f.bin");

    write_entry_to_file(*f.archive, f.item, out / "f.bin", "e/f.bin");

    // is_symlink looks at the link itself, while read_file below would follow one. Without this
    // check, a file written through the link would still read as "new".
    EXPECT_FALSE(fs::is_symlink(out / "f.bin"));
    EXPECT_EQ(read_file(out / "f.bin"), "new");
    EXPECT_EQ(read_file(out / "target"), "kept");
}

// --- Failures -------------------------------------------------------------------------------

// Outputs that are not a place for a regular file are refused before anything is read.
TEST(WriteEntry, OutputsThatCannotBeOpened)
{
    one_file f = archive_with({.name = "f.bin", .content = sga_test::to_bytes("x")});
    scratch_dir out;
    fs::create_directory(out / "dir");
    // Opening a FIFO for writing normally blocks until somebody reads from it, and nobody does
    // here. A writer that did not refuse it first would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0);
    fs::create_directory_symlink(out / "dir", out / "dir-link");

    // In order: a parent that does not exist, a directory, the same directory with a trailing
    // slash, a FIFO, a link to a directory, and the empty path. They share one message, which
    // repeats the path as given, so the empty path leaves two spaces in a row.
    for (const std::string& path : {out / "missing/f.bin", out / "dir", out / "dir/",
                                    out / "fifo", out / "dir-link", std::string()})
        EXPECT_EQ(write_error(f, path), "Could not open " + path + " for writing");
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"dir", "dir-link", "fifo"}));
    // This covers "dir-link" as well, because it leads to the same directory: a file or temporary
    // placed through the link would show up here.
    EXPECT_TRUE(names_in(out / "dir").empty());
}

// Gives the start of a zlib stream without its end. The length must be below the encoded size,
// since resize would otherwise append zero bytes instead of cutting. The callers keep 17 MiB of
// contents that are 20 MiB or slightly more before packing.
sga_test::byte_buffer cut_stream(const sga_test::byte_buffer& content, std::size_t length)
{
    sga_test::byte_buffer packed = sga_test::encode(content, sga_test::Storage::zlib);
    packed.resize(length);
    return packed;
}

// A failure at any step leaves what was at the output as it was, and no temporary beside it.
struct KeptCase {
    const char* name;
    std::function<sga_test::FileSpec()> file; // made when the case runs: some are large
    unsigned long size_limit; // 0 for none
    // The exact text expected, or the marker "write" for the system's write error. That text
    // contains the output path, which is not known until the test has made its scratch directory,
    // so the test builds it there.
    std::string message;

    friend void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }
};

class FailedWrites : public ::testing::TestWithParam<KeptCase> {};

TEST_P(FailedWrites, KeepTheOldFileAndNameTheItem)
{
    const KeptCase& c = GetParam();
    one_file f = archive_with(c.file());
    scratch_dir out;
    write_text_file(out / "f.bin", "the old content");

    // Declared outside the block so that it outlives the limit. The limit object is destroyed at
    // the end of the block, before the checks read files and list the directory.
    std::string message;
    {
        // Optional, so that cases with a limit of 0 run without a limit object. Passing 0 on would
        // ask for a limit of zero bytes rather than none.
        std::optional<file_size_limit> limit;
        if (c.size_limit)
            limit.emplace(c.size_limit);
        message = write_error(f, out / "f.bin");
    }

    // A file-size limit is the full disk here: the system's reason is its own.
    EXPECT_EQ(message, c.message == "write" ? "Could not write 1048576 bytes at 0 for " +
                                                  out / "f.bin" + ": " + std::strerror(EFBIG)
                                            : c.message);
    EXPECT_EQ(read_file(out / "f.bin"), "the old content");
    // A single name left means that the temporary was removed as well, also in the cases that fail
    // after part of the content had been written.
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"f.bin"});
}

// The three disk-full cases hold more than 1 MiB under a limit of 4096 bytes, so the first chunk
// already fails. That is why one message, 1048576 bytes at 0, fits the stored, the inflated and
// the streamed route. The other cases run without a limit and fail on the archive's side.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedWrites,
    ::testing::Values(
        // A stored entry whose bytes lie past the end of the archive file: the map failure names
        // the entry itself.
        KeptCase{"UnmappableChunk",
                 [] {
                     // The offset is 1073741824, far past an archive with ten bytes of content.
                     // The entry can still be opened, and the failure comes with the first map, so
                     // the message gives a length and an offset.
                     return sga_test::FileSpec{
                         .name = "f.bin", .content = pattern(10), .data_offset = 1u << 30};
                 },
                 0,
                 "Could not map 10 bytes at 0 of e/f.bin"},
        KeptCase{"FailedInflation",
                 [] {
                     // The entry is marked as zlib, but its packed bytes are not a zlib stream:
                     // the first is 0x67, whose low four bits are 7 where zlib's deflate method
                     // needs 8. Inflation therefore fails at the very start.
                     return sga_test::FileSpec{.name = "f.bin",
                                               .content = pattern(100),
                                               .storage = sga_test::Storage::zlib,
                                               .packed = sga_test::to_bytes("garbage!")};
                 },
                 0,
                 "Could not fully decompress data of e/f.bin"},
        KeptCase{"DiskFullStored",
                 [] { return sga_test::FileSpec{.name = "f.bin", .content = pattern(MiB + 1)}; },
                 4096,
                 "write"},
        KeptCase{"DiskFullInflated",
                 [] {
                     return sga_test::FileSpec{.name = "f.bin",
                                               .content = pattern(MiB + 1),
                                               .storage = sga_test::Storage::zlib};
                 },
                 4096,
                 "write"},
        KeptCase{"DiskFullStreamed",
                 [] {
                     return sga_test::FileSpec{.name = "f.bin",
                                               .content = pattern(20 * MiB),
                                               .storage = sga_test::Storage::zlib};
                 },
                 4096,
                 "write"},
        KeptCase{"StreamCutShort",
                 [] {
                     // The stream is valid up to the cut, so the failure comes late, when many
                     // chunks have already been decompressed. The old file must survive this as it
                     // survives a failure at the first byte.
                     const sga_test::byte_buffer content = pattern(20 * MiB);
                     return sga_test::FileSpec{.name = "f.bin",
                                               .content = content,
                                               .storage = sga_test::Storage::zlib,
                                               .packed = cut_stream(content, 17 * MiB)};
                 },
                 0,
                 "Could not fully decompress data of e/f.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

// The archive itself, under its own name or another one that reaches it, is never an output:
// replacing it would lose the archive.
TEST(WriteEntry, RefusesToWriteOverTheArchiveBeingRead)
{
    scratch_dir out;
    const sga_test::BuiltArchive built = sga_test::build_archive(
        {.entry_points = {{.name = "e", .root = {.files = {{.name = "a.sga", .content = pattern(64)}}}}}});
    // Opened from a real file inside the scratch directory, because the refusal depends on the
    // output and the archive being the same file on disk.
    const auto archive = open_on_disk(built, out / "a.sga");
    const void* item = archive->files(archive->directories(nullptr).at(0)).at(0);
    // A hard link is a second name for the same file, with nothing in the path to tell it apart.
    // Comparing path texts, even resolved ones, would miss it. The soft link and "sub/../a.sga"
    // are the cases that resolving a path does reveal.
    fs::create_hard_link(out / "a.sga", out / "hard.sga");
    fs::create_symlink(out / "a.sga", out / "soft.sga");
    fs::create_directory(out / "sub");
    const std::string before = read_file(out / "a.sga");

    for (const std::string& path : {out / "a.sga", out / "hard.sga", out / "soft.sga",
                                    out / "sub/../a.sga"}) {
        try {
            write_entry_to_file(*archive, item, path, "e/a.sga");
            // Records a failure without leaving the loop, so the remaining paths are tried too.
            // The checks after the loop then show whether the archive was damaged.
            ADD_FAILURE() << "wrote " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Could not write " + path + ": it is the archive being read");
        }
    }
    EXPECT_EQ(read_file(out / "a.sga"), before);
    // An ordinary link at the output is replaced, as
    // ReplacesASymbolicLinkInsteadOfWritingThroughIt shows. One that leads to the archive is
    // refused, so it must still be a link.
    EXPECT_TRUE(fs::is_symlink(out / "soft.sga"));
    EXPECT_EQ(names_in(out.path()),
              (std::vector<std::string>{"a.sga", "hard.sga", "soft.sga", "sub"}));
    // The archive is still whole and readable.
    EXPECT_EQ(archive->files(archive->directories(nullptr).at(0)).count, 1u);
    EXPECT_FALSE(archive->archive_file()->changed_on_disk());
}

// Encrypted content is refused before the output is opened: no file, not even an empty one, may
// stand for it on disk, and nothing goes to a descriptor either.
TEST(WriteEntry, EncryptedContentWritesNothing)
{
    for (sga_test::Storage storage : {sga_test::Storage::stored, sga_test::Storage::zlib}) {
        one_file f = archive_with(
            {.name = "f.bin", .content = pattern(100), .storage = storage, .encryption = 1}, 10);
        scratch_dir out;

        // The message has the entry's own name, "f.bin", and not the display name "e/f.bin" that
        // the other failures use.
        EXPECT_EQ(write_error(f, out / "f.bin"), "f.bin is encrypted");
        EXPECT_FALSE(fs::exists(out / "f.bin"));

        write_text_file(out / "descriptor.bin", "");
        // Opened without O_CREAT, so the file has to be made first. It starts at 0 bytes, and any
        // byte sent to the descriptor before the refusal would show in its size.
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
    // The entry point's directory exists only once the archive is built, so the test parameter is
    // an index into this array rather than the item itself.
    const void* items[] = {f.archive->directories(nullptr).at(0), corrupt_item, nullptr};
    f.item = items[GetParam()];
    scratch_dir out;

    EXPECT_EQ(write_error(f, out / "f.bin"), "The archive holds no file content for e/f.bin");
    EXPECT_FALSE(fs::exists(out / "f.bin"));
}

// The values are the indices of the items array in the test. An item added there is not tested
// until its index is added here, and an index past its end would read outside the array.
INSTANTIATE_TEST_SUITE_P(Items, NotAFile, ::testing::Values(0, 1, 2));

// A streamed entry reaches a descriptor whole; cut short, what came before the cut is there and
// the error names the entry.
TEST(WriteEntry, StreamedEntriesReachADescriptorAsFarAsTheyGo)
{
    const sga_test::byte_buffer content = pattern(20 * MiB + 3, 4);
    sga_test::FileSpec cut{.name = "f.bin", .content = content,
                           .storage = sga_test::Storage::zlib,
                           .packed = cut_stream(content, 17 * MiB)};
    scratch_dir out;
    // Both runs use the same output path. O_TRUNC empties it at each open, so the cut run cannot
    // pass on bytes left by the whole one.
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut");
        one_file f = archive_with(whole ? sga_test::FileSpec{.name = "f.bin", .content = content,
                                                             .storage = sga_test::Storage::zlib}
                                        : cut);
        const int fd = ::open((out / "out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        std::string error = "(no error)";
        try {
            // The count is compared only when the call returns. In the cut run it throws first, so
            // this expectation is not evaluated and the error text is checked instead.
            EXPECT_EQ(write_entry_to_descriptor(*f.archive, f.item, fd, "standard output", "e/f.bin"),
                      content.size());
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        ::close(fd);
        const std::string written = read_file(out / "out.bin");
        if (whole) {
            EXPECT_EQ(error, "(no error)");
            // Compared inside EXPECT_TRUE, with the size as the message, because EXPECT_EQ would
            // print both texts of about 20 MiB when they differ.
            EXPECT_TRUE(written == text_of(content)) << written.size();
        } else {
            EXPECT_EQ(error, "Could not fully decompress data of e/f.bin");
            // With 17 MiB of the packed stream kept, more than 16 MiB must have come out. The
            // exact amount is left open, and the next check requires that whatever arrived is an
            // unaltered start of the content.
            EXPECT_GT(written.size(), 16u * MiB);
            EXPECT_TRUE(written == text_of(content).substr(0, written.size()));
        }
    }
}

// --- Files written ahead ----------------------------------------------------------------------

unsigned mode_of(const std::string& path)
{
    struct stat st {};
    // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky. A failed stat
    // gives ~0u, which no masked mode can equal, so a missing file does not match an existing one.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

// A worker's unnamed file shows nowhere until the writer gives it the output's name, over what
// was there; it then looks like a file written in place.
TEST(WriteEntry, AFileWrittenAheadIsLinkedIntoPlaceInvisibleUntilThen)
{
    one_file f = archive_with({.name = "f.bin", .content = pattern(300000),
                               .storage = sga_test::Storage::zlib});
    scratch_dir out;
    write_text_file(out / "f.bin", "the old content");
    // The same entry written the ordinary way serves as the model: the linked file is compared
    // with it for content and mode below.
    write_entry_to_file(*f.archive, f.item, out / "in place.bin", "e/f.bin");

    std::shared_ptr<File> content = open_entry(*f.archive, f.item, "e/f.bin");
    unnamed_file written = unnamed_file::write_in(out.path(), *content);
    ASSERT_TRUE(written);
    EXPECT_EQ(written.size(), 300000u);
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"f.bin", "in place.bin"}));
    struct stat unnamed {};
    // The inode is taken through the descriptor while the file has no name yet. Finding the same
    // inode under the output's name later proves that this very file was linked and not copied.
    ASSERT_EQ(::fstat(written.descriptor(), &unnamed), 0);

    int prepared_calls = 0;
    const std::uint64_t size = write_entry_to_file(
        *f.archive, f.item, out / "f.bin", "e/f.bin",
        [&] {
            ++prepared_calls;
            // Moving hands the unnamed file over to the writer, so a second call would have
            // nothing left to give. The counter checks that the writer asks exactly once.
            return prepared_content{nullptr, std::move(written)};
        },
        nullptr);
    EXPECT_EQ(size, 300000u);
    EXPECT_EQ(prepared_calls, 1);
    struct stat linked {};
    ASSERT_EQ(::stat((out / "f.bin").c_str(), &linked), 0);
    EXPECT_EQ(linked.st_ino, unnamed.st_ino) << "the entry was written again, not linked";
    EXPECT_EQ(read_file(out / "f.bin"), read_file(out / "in place.bin"));
    EXPECT_EQ(mode_of(out / "f.bin"), mode_of(out / "in place.bin"));
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"f.bin", "in place.bin"}));

    // A file nobody names is gone with its descriptor.
    content = open_entry(*f.archive, f.item, "e/f.bin");
    { const unnamed_file dropped = unnamed_file::write_in(out.path(), *content); }
    EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"f.bin", "in place.bin"}));
    // A directory that does not exist gives an empty unnamed_file, which tests as false, and no
    // exception.
    EXPECT_FALSE(unnamed_file::write_in(out / "missing", *content));
}

// Workers keep the directory below the destination open for many files; it is reached without
// following a link, and not at all before it exists. A file written there is linked into place
// and keeps its inode, and no temporary is left behind.
TEST(WriteEntry, AFileWrittenAheadInAKeptDirectoryIsLinkedIntoPlace)
{
    one_file f = archive_with({.name = "f.bin", .content = pattern(70000),
                               .storage = sga_test::Storage::zlib});
    scratch_dir out, elsewhere;
    EXPECT_FALSE(output_directory::open_below(out.path(), "a/b"));
    fs::create_directories(out / "a/b");
    fs::create_symlink(elsewhere.path(), out / "a/link");
    // The link leads to a directory that exists, so the refusal is due to the link and not to a
    // missing target. The call for "a/b" before the directories were made covers the missing case.
    EXPECT_FALSE(output_directory::open_below(out.path(), "a/link"));
    const output_directory kept = output_directory::open_below(out.path(), "a/b/");
    ASSERT_TRUE(kept);

    const std::shared_ptr<File> content = open_entry(*f.archive, f.item, "e/f.bin");
    unnamed_file written = unnamed_file::write_in(kept, *content);
    ASSERT_TRUE(written);
    struct stat unnamed {};
    ASSERT_EQ(::fstat(written.descriptor(), &unnamed), 0);
    write_entry_to_file(
        *f.archive, f.item, out / "a/b/f.bin", "e/f.bin",
        [&] { return prepared_content{nullptr, std::move(written)}; }, nullptr);
    struct stat linked {};
    ASSERT_EQ(::stat((out / "a/b/f.bin").c_str(), &linked), 0);
    EXPECT_EQ(linked.st_ino, unnamed.st_ino) << "the entry was written again, not linked";
    EXPECT_EQ(read_file(out / "a/b/f.bin"), text_of(pattern(70000)));
    EXPECT_EQ(names_in(out / "a/b"), std::vector<std::string>{"f.bin"});
    // Nothing may have passed through "a/link" into the directory it leads to.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// An unnamed file on another file system cannot be linked: the writer writes the entry itself.
TEST(WriteEntry, AFileWrittenAheadElsewhereIsWrittenAgain)
{
    struct stat shm {}, here {};
    scratch_dir out;
    // A hard link cannot cross file systems, so the case needs two of them. Equal device numbers
    // would let the link succeed and the fallback would not be tested, hence the skip.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(out.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    one_file f = archive_with({.name = "f.bin", .content = pattern(5000),
                               .storage = sga_test::Storage::gzip});
    const std::shared_ptr<File> content = open_entry(*f.archive, f.item, "e/f.bin");
    unnamed_file elsewhere = unnamed_file::write_in("/dev/shm", *content);
    if (!elsewhere)
        GTEST_SKIP() << "/dev/shm has no unnamed files";

    // The writer is offered a finished file that it cannot link into this directory. It must then
    // fall back to the entry in the archive, without an error and without leaving a temporary.
    write_entry_to_file(
        *f.archive, f.item, out / "f.bin", "e/f.bin",
        [&] { return prepared_content{nullptr, std::move(elsewhere)}; }, nullptr);
    EXPECT_EQ(read_file(out / "f.bin"), text_of(pattern(5000)));
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"f.bin"});
}

} // namespace
