// The sample archive's chunk-file texture reads as what it was made to be: a 64 x 64 BC7 crest
// with seven mips, clear at the corners, white at the centre of its cross.
#include <gtest/gtest.h>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "formats/texture.h"
#include "io/mapped_file.h"

namespace {

using namespace core_test;

TEST(SampleTexture, CrestDecodesAtEveryMip)
{
    auto archive = open_archive(open_mapped_file(TARNWICK_SAMPLE_ARCHIVE));
    const void* art = find_directory(*archive, nullptr, {"Sample", "data", "art"});
    const void* crest = find_file(*archive, art, "crest.rrtex");
    ASSERT_TRUE(crest);
    const std::string bytes = read_all(*archive->open_file(crest));
    const std::span<const unsigned char> file(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    ASSERT_TRUE(formats::looks_like_texture(file, "crest.rrtex"));
    const formats::texture_description d = formats::describe_texture(file);
    EXPECT_EQ(d.format, "BC7");
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 64u);
    ASSERT_EQ(d.mip_count, 7u);
    const formats::texture_picture top = formats::decode_texture(file, 0);
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        const unsigned char* p = &top.rgba[(y * top.width + x) * 4];
        return std::vector<unsigned>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<unsigned>{1, 1, 1, 1}));
    EXPECT_EQ(at(31, 31), (std::vector<unsigned>{255, 255, 255, 255}));
    for (unsigned mip = 1; mip < 7; ++mip)
        EXPECT_EQ(formats::decode_texture(file, mip).width, 64u >> mip);
}

} // namespace
