// Testing many archives as one: every member whole, findings named by their archive.
#include <gtest/gtest.h>

#include "tests/core/core_test_util.h"
#include "verify/members_test.h"

namespace {

using namespace sga_test;

// Builds two archives, one holding a member with a broken checksum, merges them and runs
// test_members over the result twice. The first run must go through both archives and give the
// counts, the single finding and the progress; the second reuses the same options with a cancel
// flag added.
TEST(MembersTest, EveryArchiveIsTestedAndNamesItsFindings)
{
    const auto file = [](const std::string& name, const std::string& text) {
        return FileSpec{name, to_bytes(text), Storage::zlib};
    };
    ArchiveSpec damaged{7, 0, {{"Data", {"", {file("a.txt", "first"), file("b.txt", "second")}}}}};
    // A reference into the spec, so the damage has to be done before build_archive(damaged) below.
    FileSpec& b = damaged.entry_points[0].root.files[1];
    b.packed = encode(b.content, Storage::zlib);
    b.packed->back() ^= 1; // the Adler-32
    const ArchiveSpec sound{7, 0, {{"Data", {"", {file("a.txt", "again")}}}}};

    const MergedArchive archive({{"base.sga", core_test::open_built(build_archive(damaged))},
                                 {"patch/fix.sga", core_test::open_built(build_archive(sound))}});
    std::vector<test_progress> progress;
    test_options options;
    options.progress = [&](const test_progress& p) { progress.push_back(p); };
    const test_report report = test_members(archive, options);
    // The overridden a.txt is tested too: each archive whole.
    EXPECT_EQ(report.files, 3u);
    // 5 + 6 + 5: the damaged b.txt counts too, as its data before the checksum is intact.
    EXPECT_EQ(report.bytes, 16u);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].path, "base.sga: Data/b.txt");
    EXPECT_FALSE(report.sound());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().files_done, 3u);
    EXPECT_EQ(progress.back().files_total, 3u);

    // Already true when the run starts, so stopping does not depend on timing.
    std::atomic<bool> cancel{true};
    options.cancel = &cancel;
    EXPECT_TRUE(test_members(archive, options).stopped);
}

} // namespace
