// File properties per version and the version 7 file blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::BuiltArchive;

// Checks what an archive reports about a single file: its size, packed size, modification time
// and, in version 7, a block of 20 bytes. The parameterised tests build the same sample for each
// version, open it and ask for values by item handle, including handles that are not files. The
// last test patches offsets in a version 7 archive to probe where a block may lie.
class Properties : public testing::TestWithParam<unsigned> {
protected:
    unsigned v() const { return GetParam(); }
};

TEST_P(Properties, FileFieldsPerVersion)
{
    const sga_test::ArchiveSpec recipe = sample_spec(v());
    // These indexes follow the same path as the lookup below, Main/data/art. The ASSERT on the
    // name catches a change of the sample that would move the file.
    const sga_test::FileSpec& blue_spec = recipe.entry_points[0].root.dirs[0].dirs[0].files[1];
    ASSERT_EQ(blue_spec.name, "blue.txt");
    auto archive = open_built(sga_test::build_archive(recipe));
    const void* art = find_directory(*archive, nullptr, {"Main", "data", "art"});
    const void* blue = find_file(*archive, art, "blue.txt");
    // The expected packed size comes from encoding the content again. It has to differ from the
    // plain size, or a mix-up of the two properties would go unnoticed.
    const auto packed = sga_test::encode(blue_spec.content, sga_test::Storage::zlib);
    ASSERT_NE(packed.size(), blue_spec.content.size());
    EXPECT_EQ(archive->property(blue, file_property::size), blue_spec.content.size());
    EXPECT_EQ(archive->property(blue, file_property::packed_size), packed.size());
    // Version 2 keeps the time in the header before the file's data, version 10 nowhere.
    if (v() == 10)
        EXPECT_FALSE(archive->property(blue, file_property::modification_time));
    else
        EXPECT_EQ(archive->property(blue, file_property::modification_time), 200u);
}

// A time of 0 is what a writer that kept none wrote, in every version: no time.
TEST_P(Properties, ATimeOfZeroIsNone)
{
    sga_test::ArchiveSpec recipe = sample_spec(v());
    recipe.entry_points[0].root.dirs[0].dirs[0].files[1].modification_time = 0;
    auto archive = open_built(sga_test::build_archive(recipe));
    const void* art = find_directory(*archive, nullptr, {"Main", "data", "art"});
    EXPECT_FALSE(archive->property(find_file(*archive, art, "blue.txt"),
                                   file_property::modification_time));
}

TEST_P(Properties, OnlyFilesAndKnownKindsHaveValues)
{
    auto archive = open_built(sga_test::build_archive(sample_spec(v())));
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* data = find_directory(*archive, main, {"data"});
    const void* readme = find_file(*archive, main, "readme.txt");
    for (auto kind : {file_property::size, file_property::packed_size,
                      file_property::modification_time})
        for (const void* item : {main, data, static_cast<const void*>(nullptr), corrupt_item})
            EXPECT_FALSE(archive->property(item, kind));
    // Raw numbers cast to the enum stand for kinds that do not exist. The size check after the
    // loop shows that readme itself has values, so the empty answers are due to the kind.
    for (std::uint32_t kind : {0u, 4u, 0xFFFFFFFFu})
        EXPECT_FALSE(archive->property(readme, static_cast<file_property>(kind))) << kind;
    EXPECT_EQ(archive->property(readme, file_property::size), 14u);
}

TEST_P(Properties, BlocksExistOnlyInVersion7)
{
    auto archive = open_built(sga_test::build_archive(sample_spec(v())));
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* readme = find_file(*archive, main, "readme.txt");
    for (const void* item : {main, static_cast<const void*>(nullptr), corrupt_item}) {
        EXPECT_EQ(archive->file_block(item).begin, nullptr);
        EXPECT_EQ(archive->file_block(item).end, nullptr);
    }
    const auto block = archive->file_block(readme);
    // Other versions answer with a null range even for a real file, so the byte checks below apply
    // to version 7 alone.
    if (v() != 7) {
        EXPECT_EQ(block.begin, nullptr);
        EXPECT_EQ(block.end, nullptr);
        return;
    }
    ASSERT_EQ(block.length(), 20u);
    // The expected bytes are 500 + i cut to 8 bits: 244 for i = 0, 255 for i = 11, then 0 for i =
    // 12 and 7 for i = 19.
    for (unsigned i = 0; i < 20; ++i)
        EXPECT_EQ(block.begin[i], static_cast<unsigned char>(500 + i)) << i;
}

INSTANTIATE_TEST_SUITE_P(AllVersions, Properties, testing::ValuesIn(all_versions), version_name);

// Where a version 7 block may lie: wholly inside the data header, whatever the sum of the two
// offsets would be in 32 bits.
TEST(FileBlock, MustLieWhollyInsideTheDataHeader)
{
    const BuiltArchive good = sga_test::build_archive(sample_spec(7));
    const std::uint32_t table = *good.block_table;
    const std::uint32_t size = good.data_header_size;
    // Both fields are positions in the whole file, as put_u32 needs, while the offsets written
    // into them count from the start of the data header.
    const std::uint64_t block_field = good.in_data_header(good.files[0]) + 26;
    const std::uint64_t table_field = good.in_data_header(32);
    struct Case {
        const char* label;
        std::uint32_t table_offset, block_offset;
        std::optional<std::uint32_t> at; // where the block starts in the data header, if valid
    };
    // A block starts at table_offset + block_offset and needs 20 bytes. With size - 20 - table the
    // sum is size - 20 and the block just fits; one more and it ends at size + 1. In 32 bits,
    // 0xFFFFFFF0 + 0x20 would come to 0x10 and seem to lie inside, so the sum must be taken wider.
    const Case cases[] = {
        {"first block", table, 0, table},
        {"ends at the data header's end", table, size - 20 - table, size - 20},
        {"ends one byte past it", table, size - 19 - table, std::nullopt},
        {"table offset alone past it", size + 1, 0, std::nullopt},
        {"sum wraps to the start in 32 bits", table, 0u - table, std::nullopt},
        {"sum wraps inside in 32 bits", 0xFFFFFFF0u, 0x20u, std::nullopt},
        {"both largest", 0xFFFFFFFFu, 0xFFFFFFFFu, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so no offsets carry over from the case before.
        BuiltArchive a = good;
        a.put_u32(table_field, c.table_offset);
        a.put_u32(block_field, c.block_offset);
        // Offsets out of range do not stop the archive from opening; they show only as a null
        // block for the file.
        auto archive = open_built(a);
        const void* readme = archive->files(find_directory(*archive, nullptr, {"Main"})).first;
        const auto block = archive->file_block(readme);
        if (!c.at) {
            EXPECT_EQ(block.begin, nullptr) << c.label;
            EXPECT_EQ(block.end, nullptr) << c.label;
            continue;
        }
        ASSERT_EQ(block.length(), 20u) << c.label;
        // Compared with the patched file's own bytes, since a block moved to the end of the data
        // header covers whatever lies there and not the sample's pattern.
        EXPECT_EQ(std::memcmp(block.begin, a.bytes.data() + a.in_data_header(*c.at), 20), 0)
            << c.label;
    }
}

} // namespace
