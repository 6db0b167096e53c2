// Testing many archives as one: every member whole, findings named by their archive.
#include <gtest/gtest.h>

#include "merged/archive_set.h"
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

// A folder's test that left an archive out has not found the folder sound: the archive is
// named with the reason it could not be opened, before anything else, and counted as damage.
TEST(MembersTest, AnArchiveThatCouldNotBeOpenedIsAProblemOfTheTest)
{
    core_test::TempDir folder;
    const ArchiveSpec sound{7, 0, {{"Data", {"", {{"a.txt", to_bytes("fine"), Storage::zlib}}}}}};
    write_file(folder.path("a.sga"), build_archive(sound));
    write_file(folder.path("broken.sga"), to_bytes("not an archive at all, only junk bytes"));

    archive_set set = open_folder(folder.path());
    ASSERT_EQ(set.archives.size(), 1u);
    ASSERT_EQ(set.failures.size(), 1u);
    const std::string reason = set.failures[0].message;
    const MergedArchive archive(std::move(set.archives), std::move(set.failures));

    std::vector<finding> found;
    test_options options;
    options.found = [&](const finding& f) { found.push_back(f); };
    const test_report report = test_members(archive, options);
    EXPECT_EQ(report.files, 1u);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].path, "broken.sga");
    EXPECT_EQ(report.findings[0].problem, "the archive could not be opened: " + reason);
    EXPECT_NE(reason.find("not an SGA archive"), std::string::npos) << reason;
    EXPECT_EQ(report.findings[0].level, severity::damage);
    ASSERT_EQ(found.size(), 1u) << "reported as it is found, as every other finding";
    EXPECT_FALSE(report.sound());
    EXPECT_EQ(summary_text(report), "1 file, 4 bytes tested: 1 problem");
}

} // namespace
