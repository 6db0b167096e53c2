// Recognising archives: the magic, the 188-byte probe and the supported versions.
#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;

byte_buffer built(unsigned version) { return sga_test::build_archive(sample_spec(version)).bytes; }

class OpenerVersion : public testing::TestWithParam<unsigned> {};

TEST_P(OpenerVersion, OpensAsItsOwnVersion)
{
    auto archive = open_bytes(built(GetParam()));
    EXPECT_EQ(archive->info().version, GetParam());
    EXPECT_EQ(directory_names(*archive, nullptr), std::vector<std::string>{"Main"});
}

// The display name every version stores in its header, 64 UTF-16LE code units at most.
TEST_P(OpenerVersion, ArchiveNameIsDecodedFromItsHeaderField)
{
    sga_test::ArchiveSpec recipe = sample_spec(GetParam());
    EXPECT_EQ(open_bytes(sga_test::build_archive(recipe).bytes)->info().name, "");

    recipe.name = u"Caf\u00e9 \U0001D11E";
    EXPECT_EQ(open_bytes(sga_test::build_archive(recipe).bytes)->info().name,
              "Caf\xC3\xA9 \xF0\x9D\x84\x9E");

    // A name that fills the field ends with it, whatever follows: in versions 2, 4 and 5 a
    // checksum, in the others the data header's size or offset, never zero here.
    recipe.name = std::u16string(64, u'n');
    sga_test::BuiltArchive full = sga_test::build_archive(recipe);
    if (full.layout.archive_name_field == 28)
        full.put_u16(28 + 128, u'x');
    EXPECT_EQ(open_bytes(full.bytes)->info().name, std::string(64, 'n'));
}

INSTANTIATE_TEST_SUITE_P(AllVersions, OpenerVersion, testing::ValuesIn(all_versions),
                         version_name);

struct RefusedCase {
    const char* label;
    byte_buffer bytes;
    const char* message;
};

byte_buffer with_version(std::uint16_t major, std::uint16_t minor)
{
    byte_buffer b = built(5);
    sga_test::put_u16(b, 8, major);
    sga_test::put_u16(b, 10, minor);
    return b;
}

byte_buffer with_magic_at(std::size_t at, const char* magic)
{
    byte_buffer b = built(6);
    std::memset(b.data(), 0, 8);
    std::memcpy(b.data() + at, magic, 8);
    return b;
}

// A complete version 6 header (152 bytes) that still falls short of the 188-byte probe.
byte_buffer short_file(std::size_t length)
{
    byte_buffer b = built(6);
    b.resize(length);
    return b;
}

TEST(Opener, RefusesWhatIsNotASupportedArchive)
{
    const RefusedCase cases[] = {
        {"empty file", {}, "File is not an SGA archive"},
        {"187 bytes with the magic", short_file(187), "File is not an SGA archive"},
        {"152 bytes, a whole v6 header", short_file(152), "File is not an SGA archive"},
        {"last magic byte wrong", with_magic_at(0, "_ARCHIVF"), "File is not an SGA archive"},
        {"lower-case magic", with_magic_at(0, "_archive"), "File is not an SGA archive"},
        {"magic one byte late", with_magic_at(1, "_ARCHIVE"), "File is not an SGA archive"},
        {"4.1", with_version(4, 1), "SGA version 4.1 is not supported"},
        {"3.0", with_version(3, 0), "SGA version 3.0 is not supported"},
        {"8.0", with_version(8, 0), "SGA version 8.0 is not supported"},
        {"10.1", with_version(10, 1), "SGA version 10.1 is not supported"},
        {"11.0", with_version(11, 0), "SGA version 11.0 is not supported"},
        {"0.0", with_version(0, 0), "SGA version 0.0 is not supported"},
        {"2.1", with_version(2, 1), "SGA version 2.1 is not supported"},
        {"65535.65535", with_version(65535, 65535), "SGA version 65535.65535 is not supported"},
    };
    for (const RefusedCase& c : cases)
        EXPECT_EQ(open_error(c.bytes), c.message) << c.label;
}

TEST(Opener, ExactlyTheProbeLengthIsEnoughToBeRecognised)
{
    // 188 bytes: the probe maps, and the version's own checks decide from there.
    byte_buffer b = short_file(188);
    EXPECT_EQ(open_error(b), "Invalid data header range");
}

TEST(Opener, DamagedDataHeaderReachesTheVersionsOwnChecks)
{
    for (unsigned v : all_versions) {
        sga_test::BuiltArchive a = sga_test::build_archive(sample_spec(v));
        a.put_u32(a.layout.data_header_size_field, 0);
        EXPECT_EQ(open_error(a.bytes), "Invalid data header range") << "v" << v;
    }
}

} // namespace
