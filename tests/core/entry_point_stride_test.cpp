// Entry point records of versions 2 and 4 lie 138 or 140 bytes apart; the stride is told from
// where the next table starts.
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;

ArchiveSpec three_entry_points(unsigned version, bool stride_138)
{
    ArchiveSpec recipe;
    recipe.version = version;
    recipe.v2_v4_entry_points_138 = stride_138;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        DirSpec root;
        root.files.push_back(FileSpec{.name = std::string(name) + ".txt",
                                      .content = sga_test::to_bytes(std::string("in ") + name)});
        root.dirs.push_back(DirSpec{.name = std::string("sub") + name});
        recipe.entry_points.push_back({name, root});
    }
    return recipe;
}

struct StrideCase {
    unsigned version;
    bool stride_138;
    std::uint32_t expected_stride;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const StrideCase& c, std::ostream* os)
{
    *os << "v" << c.version << (c.stride_138 ? " written 138 apart" : " written as the table says");
}

class EntryPointStride : public testing::TestWithParam<StrideCase> {};

TEST_P(EntryPointStride, EveryEntryPointIsNamedAndReachable)
{
    const StrideCase c = GetParam();
    const auto built = sga_test::build_archive(three_entry_points(c.version, c.stride_138));
    ASSERT_EQ(built.entry_point_stride, c.expected_stride) << "the writer laid them out so";
    auto archive = open_built(built);

    const item_range roots = archive->directories(nullptr);
    EXPECT_EQ(roots.stride, c.expected_stride);
    EXPECT_EQ(roots.count, 3u);
    EXPECT_EQ(directory_names(*archive, nullptr),
              (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const void* entry = find_directory(*archive, nullptr, {name});
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(directory_names(*archive, entry),
                  std::vector<std::string>{std::string("sub") + name});
        const void* file = find_file(*archive, entry, std::string(name) + ".txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_all(*archive->open_file(file)), std::string("in ") + name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EntryPointStride,
    testing::Values(StrideCase{2, false, 140}, StrideCase{2, true, 138},
                    StrideCase{4, false, 140}, StrideCase{4, true, 138},
                    StrideCase{5, false, 138}, StrideCase{6, false, 148},
                    StrideCase{7, false, 148}, StrideCase{9, false, 148},
                    StrideCase{10, false, 148}),
    [](const testing::TestParamInfo<StrideCase>& info) {
        return "v" + std::to_string(info.param.version) + "_stride" +
               std::to_string(info.param.expected_stride);
    });

// The 138-byte layout is recognised whichever table comes next, and only when that table starts
// exactly where 138-byte records end.
TEST(EntryPointStride, DecidedByTheNearestTableAboveTheEntryPoints)
{
    for (unsigned v : {2u, 4u}) {
        const auto built = sga_test::build_archive(three_entry_points(v, true));
        const std::uint32_t end_138 = built.entry_point_table + 3 * 138;
        ASSERT_EQ(built.directory_table, end_138);

        // Directories moved away, files now the nearest table: still 138 when they start there.
        auto moved = built;
        moved.put_u32(moved.in_data_header(6), moved.string_table);
        moved.put_u32(moved.in_data_header(12), end_138);
        EXPECT_EQ(open_bytes(moved.bytes)->directories(nullptr).stride, 138u) << "v" << v;

        // Tables below the entry point table do not count.
        auto below = built;
        below.put_u32(below.in_data_header(6), 0);
        below.put_u32(below.in_data_header(12), 0);
        below.put_u32(below.in_data_header(18), end_138);
        EXPECT_EQ(open_bytes(below.bytes)->directories(nullptr).stride, 138u) << "v" << v;

        // The nearest table starts two bytes later: the records are the table's 140 bytes.
        auto later = built;
        later.put_u32(later.in_data_header(6), end_138 + 2);
        EXPECT_EQ(open_bytes(later.bytes)->directories(nullptr).stride, 140u) << "v" << v;
    }
}

TEST(EntryPointStride, RootDirectoryIsReadAtOffset128InBothLayouts)
{
    for (bool stride_138 : {false, true}) {
        ArchiveSpec recipe = three_entry_points(2, stride_138);
        // The second entry point shows the third one's tree.
        recipe.entry_points[1].root_directory = 4;
        auto archive = open_built(sga_test::build_archive(recipe));
        const void* beta = find_directory(*archive, nullptr, {"Beta"});
        EXPECT_EQ(file_names(*archive, beta), std::vector<std::string>{"Gamma.txt"})
            << (stride_138 ? "138" : "140");
    }
}

} // namespace
