// Version 10 in the shape its own tools write, assembled byte by byte without the test-support
// writer, and the storage byte whose high bits mark content that cannot be read without a key.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;
// Plain little-endian byte writers; the layout below is typed in from the format's tables.
using sga_test::put_u16;
using sga_test::put_u32;
using sga_test::put_u64;

constexpr std::size_t data_header_at = 428; // after the 172-byte header and a 256-byte signature
constexpr std::size_t data_header_size = 285;
constexpr std::size_t data_at = 713;
constexpr std::size_t file_record_at = data_header_at + 44;
constexpr std::size_t storage_byte_at = file_record_at + 25;
const std::string script = "import(\"ScarUtil.scar\")";

void bytes(byte_buffer& b, std::size_t at, const void* s, std::size_t n)
{
    std::memcpy(&b.at(at), s, n);
}

// 736 bytes: entry point "data" whose root (empty name) holds one sub-directory stored as
// "\scar", which holds the stored file "somescript.scar". Inside the data header, the tables lie
// in the order the format's tools write them: files at 44, directories at 74, entry points at
// 114, strings at 262, after the locators and three hash table fields.
byte_buffer real_shape()
{
    byte_buffer b(data_at + script.size(), 0);
    bytes(b, 0, "_ARCHIVE", 8);
    put_u16(b, 8, 10);
    put_u16(b, 10, 0);
    const char16_t name[] = u"Scripts";
    for (std::size_t i = 0; name[i] != 0; ++i)
        put_u16(b, 12 + 2 * i, name[i]);
    put_u64(b, 140, data_header_at);
    put_u32(b, 148, data_header_size);
    put_u64(b, 152, data_at);
    put_u64(b, 160, 0x0123456789ABCDEFull); // not interpreted
    put_u32(b, 168, 1);
    for (std::size_t at = 172; at < data_header_at; ++at) // the signature, never read
        b.at(at) = static_cast<unsigned char>(at * 37 + 11);

    const std::size_t dh = data_header_at;
    put_u32(b, dh + 0, 114); // entry points
    put_u32(b, dh + 4, 1);
    put_u32(b, dh + 8, 74); // directories
    put_u32(b, dh + 12, 2);
    put_u32(b, dh + 16, 44); // files
    put_u32(b, dh + 20, 1);
    put_u32(b, dh + 24, 262); // strings
    put_u32(b, dh + 28, 3);
    put_u32(b, dh + 32, 285); // hash table offset, length and block size: never read
    put_u32(b, dh + 36, 0);
    put_u32(b, dh + 40, 262144);

    // The file: name at 7, hash offset, data offset 0, packed and unpacked 23, verification
    // kind, storage byte (stored, not encrypted), CRC.
    put_u32(b, file_record_at + 0, 7);
    put_u32(b, file_record_at + 4, 0xFFFFFFFF);
    put_u64(b, file_record_at + 8, 0);
    put_u32(b, file_record_at + 16, static_cast<std::uint32_t>(script.size()));
    put_u32(b, file_record_at + 20, static_cast<std::uint32_t>(script.size()));
    b.at(file_record_at + 24) = 2;
    b.at(file_record_at + 25) = 0;
    put_u32(b, file_record_at + 26, 0xDEADBEEF);

    // Directories: name offset, first and end sub-directory, first and end file.
    const std::uint32_t dirs[2][5] = {{0, 1, 2, 0, 0}, {1, 2, 2, 0, 1}};
    for (std::size_t d = 0; d < 2; ++d)
        for (std::size_t k = 0; k < 5; ++k)
            put_u32(b, dh + 74 + 20 * d + 4 * k, dirs[d][k]);

    // The entry point: its name, an alias that is never read, its root directory 0.
    bytes(b, dh + 114, "data", 4);
    bytes(b, dh + 114 + 64, "data", 4);
    put_u32(b, dh + 114 + 128, 0);
    put_u32(b, dh + 114 + 132, 2); // not interpreted
    put_u32(b, dh + 114 + 140, 1);

    const char strings[] = "\0\\scar\0somescript.scar"; // offsets 0, 1, 7; 23 bytes with its NUL
    static_assert(sizeof strings == 23);
    bytes(b, dh + 262, strings, sizeof strings);
    bytes(b, data_at, script.data(), script.size());
    return b;
}

TEST(Version10, RealShapeOpensWithItsTreeSizesAndContent)
{
    const byte_buffer b = real_shape();
    ASSERT_EQ(b.size(), 736u);
    auto archive = open_bytes(b);

    const archive_info info = archive->info();
    EXPECT_EQ(info.version, 10u);
    EXPECT_EQ(info.platform, 1u);
    EXPECT_EQ(info.data_header_offset, data_header_at);
    EXPECT_EQ(info.data_header_size, data_header_size);
    EXPECT_EQ(info.data_offset, data_at);
    EXPECT_EQ(info.entry_points, 1u);
    EXPECT_EQ(info.directories, 2u);
    EXPECT_EQ(info.files, 1u);
    EXPECT_EQ(info.name, "Scripts");

    EXPECT_EQ(directory_names(*archive, nullptr), std::vector<std::string>{"data"});
    const void* entry = find_directory(*archive, nullptr, {"data"});
    EXPECT_EQ(file_names(*archive, entry), std::vector<std::string>{});
    EXPECT_EQ(directory_names(*archive, entry), std::vector<std::string>{"scar"});
    const void* scar = find_directory(*archive, entry, {"scar"});
    EXPECT_STREQ(archive->directory_path(scar), "\\scar");
    EXPECT_EQ(file_names(*archive, scar), std::vector<std::string>{"somescript.scar"});

    const void* file = archive->files(scar).first;
    EXPECT_EQ(archive->property(file, file_property::size), 23u);
    EXPECT_EQ(archive->property(file, file_property::packed_size), 23u);
    EXPECT_FALSE(archive->property(file, file_property::modification_time));
    EXPECT_EQ(archive->file_block(file).begin, nullptr);
    const std::optional<entry_location> where = archive->locate(file);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->offset, data_at);
    EXPECT_FALSE(where->encrypted);
    EXPECT_EQ(read_all(*archive->open_file(file)), script);
}

// The high four bits of the storage byte mark encryption; the low four the storage kind. Of the
// zlib kinds, equal sizes still mean the bytes are kept as they are; a kind past Brotli's is
// refused by name.
TEST(Version10, EncryptedContentIsRefusedAndNothingElseChanges)
{
    struct StorageCase {
        std::uint8_t byte;
        bool encrypted;
        bool unknown = false;
    };
    const StorageCase cases[] = {
        {0x00, false}, {0x01, false}, {0x02, false}, {0x05, false, true}, {0x0F, false, true},
        {0x10, true},  {0x11, true},  {0x22, true},  {0xF0, true},        {0x1F, true},
    };
    for (const StorageCase& c : cases) {
        byte_buffer b = real_shape();
        b.at(storage_byte_at) = c.byte;
        auto archive = open_bytes(b);
        const void* scar = find_directory(*archive, nullptr, {"data", "scar"});
        const void* file = archive->files(scar).first;
        SCOPED_TRACE(testing::Message() << "storage byte " << unsigned{c.byte});

        EXPECT_EQ(file_names(*archive, scar), std::vector<std::string>{"somescript.scar"});
        EXPECT_EQ(archive->property(file, file_property::size), 23u);
        ASSERT_TRUE(archive->locate(file));
        EXPECT_EQ(archive->locate(file)->encrypted, c.encrypted);
        std::string got;
        try {
            got = read_all(*archive->open_file(file));
        } catch (const std::runtime_error& error) {
            got = std::string("error: ") + error.what();
        }
        const std::string unknown = "error: somescript.scar uses storage kind " +
                                    std::to_string(c.byte & 0x0F) +
                                    ", which this program cannot read";
        EXPECT_EQ(got, c.encrypted ? "error: somescript.scar is encrypted"
                       : c.unknown ? unknown
                                   : script);
    }
}

// Of a compressed entry too, no byte comes out once it is marked: its packed bytes would
// otherwise be fed to the inflater and could pass for content.
TEST(Version10, EncryptedCompressedEntryIsNeverInflated)
{
    sga_test::FileSpec secret{.name = "secret.lua",
                              .content = sga_test::to_bytes(std::string(4000, 's')),
                              .storage = sga_test::Storage::zlib,
                              .encryption = 1};
    sga_test::FileSpec open{.name = "open.lua", .content = sga_test::to_bytes("print(1)")};
    const sga_test::ArchiveSpec recipe{
        .version = 10, .entry_points = {{.name = "E", .root = {.files = {secret, open}}}}};
    auto archive = open_built(sga_test::build_archive(recipe));
    const void* entry = find_directory(*archive, nullptr, {"E"});
    try {
        archive->open_file(find_file(*archive, entry, "secret.lua"));
        ADD_FAILURE() << "encrypted content was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "secret.lua is encrypted");
    }
    EXPECT_EQ(read_all(*archive->open_file(find_file(*archive, entry, "open.lua"))), "print(1)");
}

} // namespace
