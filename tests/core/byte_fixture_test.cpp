// Archives assembled byte by byte from the format tables, without the test-support writer, so
// that a misreading shared by writer and reader cannot hide: one fixture per record layout.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;

// Field offsets and record sizes as the format tables give them; -1 where a version has none.
struct Format {
    const char* label;
    unsigned version;
    unsigned header_size;
    int data_header_offset_field;
    unsigned data_header_size_field;
    unsigned data_offset_field;
    int platform_field;
    bool wide; // u32 counts and indices, 32-byte locators
    unsigned entry_point_size; // the distance between entry point records
    unsigned directory_size;
    unsigned file_size;
    unsigned file_data_offset, file_packed_size, file_size_field;
    int file_time, file_block;
    int file_storage; // the storage byte: high four bits encryption, low four the storage kind
    bool wide_offsets; // u64 data header offset, data offset and record data offsets
    unsigned archive_name; // 128 bytes of UTF-16LE
};

const Format formats[] = {
    {"v2_entry_points_140", 2, 180, -1, 172, 176, -1, false, 140, 12, 20, 8, 12, 16, -1, -1, -1,
     false, 28},
    {"v2_entry_points_138", 2, 180, -1, 172, 176, -1, false, 138, 12, 20, 8, 12, 16, -1, -1, -1,
     false, 28},
    {"v4_entry_points_140", 4, 184, -1, 172, 176, 180, false, 140, 12, 22, 4, 8, 12, 16, -1, -1,
     false, 28},
    {"v4_entry_points_138", 4, 184, -1, 172, 176, 180, false, 138, 12, 22, 4, 8, 12, 16, -1, -1,
     false, 28},
    {"v5", 5, 188, 180, 172, 176, 184, false, 138, 12, 22, 4, 8, 12, 16, -1, -1, false, 28},
    {"v6", 6, 152, -1, 140, 144, 148, true, 148, 20, 26, 4, 8, 12, 16, -1, -1, false, 12},
    {"v7", 7, 152, -1, 140, 144, 148, true, 148, 20, 30, 4, 8, 12, 16, 26, -1, false, 12},
    {"v9", 9, 172, 140, 148, 152, 168, true, 148, 20, 34, 8, 16, 20, 24, -1, -1, true, 12},
    {"v10", 10, 172, 140, 148, 152, 168, true, 148, 20, 30, 8, 16, 20, -1, -1, 25, true, 12},
};

void u16(byte_buffer& b, std::size_t at, std::uint16_t v)
{
    b.at(at) = static_cast<unsigned char>(v);
    b.at(at + 1) = static_cast<unsigned char>(v >> 8);
}

void u32(byte_buffer& b, std::size_t at, std::uint32_t v)
{
    for (unsigned i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

void u64(byte_buffer& b, std::size_t at, std::uint64_t v)
{
    for (unsigned i = 0; i < 8; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

void text(byte_buffer& b, std::size_t at, const char* s) { std::memcpy(&b.at(at), s, std::strlen(s)); }

const char first_content[] = "hello";
const std::string second_content = "world!! world!! world!! world!!";

byte_buffer zlib_of(const std::string& s)
{
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    byte_buffer out(n);
    EXPECT_EQ(compress2(out.data(), &n, reinterpret_cast<const Bytef*>(s.data()),
                        static_cast<uLong>(s.size()), 9),
              Z_OK);
    out.resize(n);
    return out;
}

// Entry points "First" (root: "" with sub-directory "data\sub" holding one.txt, stored) and
// "Second" (root: "" holding two.bin, zlib). Tables at fixed places in the data header:
// locators at 0, entry points at 40, then directories, files, (v7) blocks, strings.
byte_buffer assemble(const Format& f)
{
    const std::size_t ep = 40;
    const std::size_t dirs = ep + 2 * f.entry_point_size;
    const std::size_t files = dirs + 3 * f.directory_size;
    const std::size_t blocks = files + 2 * f.file_size;
    const std::size_t strings = f.file_block >= 0 ? blocks + 2 * 20 : blocks;
    const char string_table[] = "\0data\\sub\0one.txt\0two.bin"; // offsets 0, 1, 10, 18
    const std::size_t data_header_size = strings + sizeof string_table;
    const byte_buffer packed = zlib_of(second_content);

    // Where versions 5, 9 and 10 may choose, leave a gap so that the field is what places it.
    const std::size_t dh = f.data_header_offset_field >= 0 ? f.header_size + 16 : f.header_size;
    const std::size_t data = dh + data_header_size + 8;
    byte_buffer b(data + 5 + packed.size(), 0);

    text(b, 0, "_ARCHIVE");
    u16(b, 8, static_cast<std::uint16_t>(f.version));
    u16(b, 10, 0);
    u32(b, f.data_header_size_field, static_cast<std::uint32_t>(data_header_size));
    if (f.wide_offsets) {
        u64(b, f.data_offset_field, data);
        u64(b, static_cast<std::size_t>(f.data_header_offset_field), dh);
    } else {
        u32(b, f.data_offset_field, static_cast<std::uint32_t>(data));
        if (f.data_header_offset_field >= 0)
            u32(b, static_cast<std::size_t>(f.data_header_offset_field),
                static_cast<std::uint32_t>(dh));
    }
    if (f.platform_field >= 0)
        u32(b, static_cast<std::size_t>(f.platform_field), 1);
    // The display name, and before it in the older versions a checksum that is not part of it.
    for (std::size_t at = 12; at < f.archive_name; ++at)
        b.at(at) = 0x41;
    const char16_t name[] = u"Fixture \u00e9";
    for (std::size_t i = 0; name[i] != 0; ++i)
        u16(b, f.archive_name + 2 * i, name[i]);

    // Locators: offset u32 and count (u16 or u32) for entry points, directories, files, strings.
    const std::size_t locator = f.wide ? 8 : 6;
    const std::size_t offsets[4] = {ep, dirs, files, strings};
    const std::uint32_t counts[4] = {2, 3, 2, 4};
    for (unsigned i = 0; i < 4; ++i) {
        u32(b, dh + i * locator, static_cast<std::uint32_t>(offsets[i]));
        if (f.wide)
            u32(b, dh + i * locator + 4, counts[i]);
        else
            u16(b, dh + i * locator + 4, static_cast<std::uint16_t>(counts[i]));
    }
    if (f.file_block >= 0)
        u32(b, dh + 32, static_cast<std::uint32_t>(blocks));

    // Entry points: the name in the first 64 bytes, root_directory at 128.
    const std::uint32_t roots[2] = {0, 2};
    const char* names[2] = {"First", "Second"};
    for (unsigned i = 0; i < 2; ++i) {
        const std::size_t at = dh + ep + i * f.entry_point_size;
        text(b, at, names[i]);
        if (f.wide)
            u32(b, at + 128, roots[i]);
        else
            u16(b, at + 128, static_cast<std::uint16_t>(roots[i]));
    }

    // Directories: name_offset, first_directory, end_directory, first_file, end_file.
    const std::uint32_t directory_fields[3][5] = {
        {0, 1, 2, 0, 0}, // First's root: sub-directory 1, no files
        {1, 3, 3, 0, 1}, // data\sub: no sub-directories, file 0
        {0, 3, 3, 1, 2}, // Second's root: file 1
    };
    for (unsigned i = 0; i < 3; ++i) {
        const std::size_t at = dh + dirs + i * f.directory_size;
        u32(b, at, directory_fields[i][0]);
        for (unsigned k = 1; k < 5; ++k) {
            if (f.wide)
                u32(b, at + 4 * k, directory_fields[i][k]);
            else
                u16(b, at + 2 + 2 * k, static_cast<std::uint16_t>(directory_fields[i][k]));
        }
    }

    // Files: one.txt stored at 0, two.bin compressed right after it.
    struct FileFields {
        std::uint32_t name, data_offset, packed, size, time;
    };
    const FileFields file_fields[2] = {
        {10, 0, 5, 5, 1234567890},
        {18, 5, static_cast<std::uint32_t>(packed.size()),
         static_cast<std::uint32_t>(second_content.size()), 42},
    };
    for (unsigned i = 0; i < 2; ++i) {
        const std::size_t at = dh + files + i * f.file_size;
        const FileFields& ff = file_fields[i];
        u32(b, at, ff.name);
        if (f.wide_offsets)
            u64(b, at + f.file_data_offset, ff.data_offset);
        else
            u32(b, at + f.file_data_offset, ff.data_offset);
        u32(b, at + f.file_packed_size, ff.packed);
        u32(b, at + f.file_size_field, ff.size);
        if (f.file_time >= 0)
            u32(b, at + static_cast<std::size_t>(f.file_time), ff.time);
        if (f.file_storage >= 0) // stored, then zlib
            b.at(at + static_cast<std::size_t>(f.file_storage)) = static_cast<unsigned char>(i);
        if (f.file_block >= 0) {
            u32(b, at + static_cast<std::size_t>(f.file_block), 20 * i);
            for (unsigned k = 0; k < 20; ++k)
                b.at(dh + blocks + 20 * i + k) = static_cast<unsigned char>(100 * i + k + 1);
        }
    }

    std::memcpy(&b.at(dh + strings), string_table, sizeof string_table);
    std::memcpy(&b.at(data), first_content, 5);
    std::memcpy(&b.at(data + 5), packed.data(), packed.size());
    return b;
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Format& c, std::ostream* os) { *os << c.label; }

class ByteFixture : public testing::TestWithParam<Format> {};

TEST_P(ByteFixture, ReaderSeesWhatWasAssembled)
{
    const Format& f = GetParam();
    auto archive = open_bytes(assemble(f));

    const archive_info info = archive->info();
    EXPECT_EQ(info.version, f.version);
    EXPECT_EQ(info.entry_points, 2u);
    EXPECT_EQ(info.directories, 3u);
    EXPECT_EQ(info.files, 2u);
    EXPECT_EQ(info.platform.has_value(), f.platform_field >= 0);
    EXPECT_EQ(info.name, "Fixture \xC3\xA9");

    const item_range roots = archive->directories(nullptr);
    EXPECT_EQ(roots.stride, f.entry_point_size);
    EXPECT_EQ(directory_names(*archive, nullptr), (std::vector<std::string>{"First", "Second"}));

    const void* first = roots.at(0);
    const void* second = roots.at(1);
    EXPECT_EQ(directory_names(*archive, first), std::vector<std::string>{"sub"});
    EXPECT_EQ(file_names(*archive, first), std::vector<std::string>{});
    EXPECT_EQ(directory_names(*archive, second), std::vector<std::string>{});
    EXPECT_EQ(file_names(*archive, second), std::vector<std::string>{"two.bin"});

    const void* sub = archive->directories(first).first;
    EXPECT_EQ(archive->directories(first).stride, f.directory_size);
    EXPECT_STREQ(archive->directory_path(sub), "data\\sub");
    EXPECT_EQ(file_names(*archive, sub), std::vector<std::string>{"one.txt"});

    const void* one = archive->files(sub).first;
    const void* two = archive->files(second).first;
    EXPECT_EQ(static_cast<const unsigned char*>(two) - static_cast<const unsigned char*>(one),
              static_cast<std::ptrdiff_t>(f.file_size));
    EXPECT_EQ(archive->property(one, file_property::size), 5u);
    EXPECT_EQ(archive->property(one, file_property::packed_size), 5u);
    EXPECT_EQ(archive->property(two, file_property::size), second_content.size());
    EXPECT_EQ(archive->property(two, file_property::packed_size), zlib_of(second_content).size());
    if (f.file_time >= 0) {
        EXPECT_EQ(archive->property(one, file_property::modification_time), 1234567890u);
        EXPECT_EQ(archive->property(two, file_property::modification_time), 42u);
    } else {
        EXPECT_FALSE(archive->property(one, file_property::modification_time));
    }
    EXPECT_EQ(read_all(*archive->open_file(one)), "hello");
    EXPECT_EQ(read_all(*archive->open_file(two)), second_content);

    const auto block = archive->file_block(two);
    if (f.file_block >= 0) {
        ASSERT_EQ(block.length(), 20u);
        EXPECT_EQ(block.begin[0], 101);
        EXPECT_EQ(block.begin[19], 120);
    } else {
        EXPECT_EQ(block.begin, nullptr);
    }
}

// The writer, which most other tests rely on, agrees with the tables typed in here.
TEST_P(ByteFixture, WriterUsesTheSameLayout)
{
    const Format& f = GetParam();
    const sga_test::Layout l = sga_test::layout(f.version);
    EXPECT_EQ(l.header_size, f.header_size);
    EXPECT_EQ(l.data_header_size_field, f.data_header_size_field);
    EXPECT_EQ(l.data_offset_field, f.data_offset_field);
    EXPECT_EQ(l.data_header_offset_field.has_value(), f.data_header_offset_field >= 0);
    EXPECT_EQ(l.platform_field.has_value(), f.platform_field >= 0);
    EXPECT_EQ(l.wide_counts, f.wide);
    EXPECT_EQ(l.directory_size, f.directory_size);
    EXPECT_EQ(l.file_size, f.file_size);
    EXPECT_EQ(l.file_data_offset, f.file_data_offset);
    EXPECT_EQ(l.file_packed_size, f.file_packed_size);
    EXPECT_EQ(l.file_size_field, f.file_size_field);
    EXPECT_EQ(l.file_modification_time.has_value(), f.file_time >= 0);
    EXPECT_EQ(l.file_block_offset.has_value(), f.file_block >= 0);
    EXPECT_EQ(l.file_storage.value_or(~0u), static_cast<unsigned>(f.file_storage));
    EXPECT_EQ(l.wide_offsets, f.wide_offsets);
    EXPECT_EQ(l.archive_name_field, f.archive_name);

    sga_test::ArchiveSpec recipe;
    recipe.version = f.version;
    recipe.v2_v4_entry_points_138 = f.entry_point_size == 138;
    EXPECT_EQ(sga_test::build_archive(recipe).entry_point_stride, f.entry_point_size);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ByteFixture, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.label);
                         });

} // namespace
