// The test's memory follows its byte budget, not the number of its workers: sixteen large
// zlib entries tested on fifteen workers stay within the budget and what streaming adds.
#include <gtest/gtest.h>

#include <string>

#include "../extract/run_fixture.h"
#include "tests/cli/cli_child.h"

namespace {

using namespace extract_test;

// Text that deflates well, as game data often does: sixteen entries of 15 MiB. Made in a
// function of its own, so that none of it is in memory (and in the child's count from its
// fork) when the tool runs.
std::string large_archive(const scratch_dir& scratch)
{
    std::string text;
    for (int line = 0; text.size() < (15u << 20); ++line)
        text += "line " + std::to_string(line) + " of a large table, column " +
                std::to_string(line * 7 % 1000) + "\n";
    const sga_test::byte_buffer content = sga_test::to_bytes(text);
    const sga_test::byte_buffer packed = sga_test::encode(content, sga_test::Storage::zlib);
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points.push_back({"data", {}});
    for (int i = 0; i < 16; ++i)
        recipe.entry_points[0].root.files.push_back({.name = "table" + std::to_string(i),
                                                     .content = content,
                                                     .storage = sga_test::Storage::zlib,
                                                     .packed = packed});
    const std::string archive = scratch / "large.sga";
    sga_test::write_file(archive, sga_test::build_archive(recipe));
    return archive;
}

TEST(TestMemory, ManyWorkersShareOneBudget)
{
    scratch_dir scratch;
    const std::string archive = large_archive(scratch);
    const cli_test::child_result one = cli_test::run_child({"test", "-j", "1", archive});
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    const cli_test::child_result many = cli_test::run_child({"test", "-j", "15", archive});
    ASSERT_EQ(many.status, 0) << many.out << many.err;
    // The budget is 128 MiB of whole-entry buffers; one pair of 16 MiB buffers per worker
    // would come to 480 MiB. Fifteen workers may hold more than one, but well within it.
    EXPECT_LT(many.peak_kib - one.peak_kib, 128 * 1024)
        << "one worker " << one.peak_kib / 1024 << " MiB, fifteen " << many.peak_kib / 1024
        << " MiB";
}

} // namespace
