// Whole-archive tests: clean archives pass, the version 2 checksums, the hierarchy's damage in
// archive order, parts of an archive, stopping, and the same report on any number of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/core/core_test_util.h"
#include "verify/archive_test.h"
#include "verify/background_test.h"

namespace {

using sga_test::byte_buffer;
using sga_test::Storage;

// Each test writes a recipe, has it built into an archive in memory, changes chosen bytes or
// fields, opens the result and compares the report with expected findings, counts and summary
// text. The helpers at the top run the test with a given number of jobs and reduce a report to
// values that can be compared. Where a version 2 archive is changed, its digests are made anew if
// only the file's own check should speak. The last tests run the same work on a thread of its own,
// whose updates are collected under a lock and read once the final one has come.
struct plain_finding {
    std::string path;
    severity level;
    bool operator==(const plain_finding&) const = default;
    friend void PrintTo(const plain_finding& f, std::ostream* os)
    {
        *os << f.path << (f.level == severity::damage ? " (damage)" : " (warning)");
    }
};

// Leaves out the problem text, so a comparison covers path, level and order only; tests that care
// about the wording check it separately.
std::vector<plain_finding> where(const test_report& report)
{
    std::vector<plain_finding> out;
    for (const finding& f : report.findings)
        out.push_back({f.path, f.level});
    return out;
}

// With the default null start and empty path the whole archive is tested. A start below the root
// needs its path given along, because the findings' paths are built on it.
test_report run(const Archive& archive, unsigned jobs, const void* start = nullptr,
                const std::string& path = "")
{
    test_options options;
    options.jobs = jobs;
    return test_archive(archive, start, path, options);
}

class CleanArchive : public ::testing::TestWithParam<unsigned> {};

TEST_P(CleanArchive, PassesOnOneThreadAndOnSeveral)
{
    const auto archive = core_test::open_built(sga_test::build_archive(core_test::sample_spec(GetParam())));
    for (unsigned jobs : {1u, 3u}) {
        const test_report report = run(*archive, jobs);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(report.findings.empty()) << report.findings.front().path << ": "
                                             << report.findings.front().problem;
        EXPECT_TRUE(report.sound());
        EXPECT_EQ(report.files, 5u);
        // The byte count comes from the report itself: this checks the sentence, not the sum.
        EXPECT_EQ(summary_text(report), "5 files, " + std::to_string(report.bytes) +
                                            " bytes tested: no problems found");
    }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, CleanArchive, ::testing::ValuesIn(core_test::all_versions),
                         core_test::version_name);

// --- Per-file CRC-32s ---------------------------------------------------------------------------

std::string crc_mismatch(std::uint32_t stored, std::uint32_t computed)
{
    // The text takes 61 characters: 22 up to the colon, 8 for " stored ", 10 for each number with
    // its 0x, and 11 for ", computed ". With the final zero that is 62, so a longer wording needs
    // a larger buffer.
    char text[64];
    std::snprintf(text, sizeof text, "CRC-32 does not match: stored 0x%08x, computed 0x%08x",
                  static_cast<unsigned>(stored), static_cast<unsigned>(computed));
    return text;
}

const char crcs_unusable[] = "the per-file CRC-32s could not be used: not one file matches its CRC-32";

// One line for each finding, in report order. A finding about the archive as a whole has an empty
// path and gets no prefix; only warnings are marked, so an unmarked line is damage.
std::vector<std::string> texts(const test_report& report)
{
    std::vector<std::string> out;
    for (const finding& f : report.findings)
        out.push_back((f.path.empty() ? "" : f.path + ": ") + f.problem +
                      (f.level == severity::warning ? " (warning)" : ""));
    return out;
}

// Flips a byte of the stored readme's content; a version 2 archive's digests are made anew, as
// some tools do, so that only the file's own CRC-32 can tell.
void change_readme(sga_test::BuiltArchive& built)
{
    // The third byte of "read me first" is 'a', 0x61, which becomes 0x60. The length stays the
    // same, so the CRC-32 is the only thing about the file that no longer fits.
    built.bytes.at(built.file_data[built.file_index("readme.txt")] + 2) ^= 0x01;
    sga_test::sign_version2(built);
}

class PerFileCrcs : public ::testing::TestWithParam<unsigned> {};

TEST_P(PerFileCrcs, AChangedByteIsDamageWhereTheOtherFilesMatch)
{
    sga_test::BuiltArchive built = sga_test::build_archive(core_test::sample_spec(GetParam()));
    change_readme(built);
    const auto archive = core_test::open_built(built);
    // The content as the test will read it, with the same flip as in change_readme. The literal
    // must stay equal to the sample's readme, or the computed CRC-32 in the expected text is
    // wrong.
    byte_buffer now = sga_test::to_bytes("read me first\n");
    now[2] ^= 0x01;
    const std::string expected =
        "Main/readme.txt: " +
        crc_mismatch(built.file_crcs[built.file_index("readme.txt")], sga_test::crc32_of(now));
    // Comparing the whole list also shows that no finding about version 2 digests is added, since
    // they were made anew after the change.
    for (unsigned jobs : {1u, 3u})
        EXPECT_EQ(texts(run(*archive, jobs)), std::vector<std::string>{expected});
    // A part of the archive is judged by its own files.
    const void* art = core_test::find_directory(*archive, nullptr, {"Main", "data", "art"});
    // The changed readme lies outside this directory, so its mismatch must not show here.
    EXPECT_TRUE(run(*archive, 2, art, "Main/data/art").findings.empty());
}

TEST_P(PerFileCrcs, AnArchiveWithoutThemIsWarnedOfOnce)
{
    sga_test::ArchiveSpec recipe = core_test::sample_spec(GetParam());
    recipe.crc32s = false;
    sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // The changed byte must go unnoticed: with no CRC-32s written, nothing is left to tell it from
    // good content.
    change_readme(built);
    const test_report report = run(*core_test::open_built(built), 2);
    // From version 6 on, records with verification kind 0 claim no CRC-32 at all.
    const std::vector<std::string> expected =
        GetParam() <= 5 ? std::vector<std::string>{std::string(crcs_unusable) + " (warning)"}
                        : std::vector<std::string>{};
    EXPECT_EQ(texts(report), expected);
    // A warning alone leaves the report sound; only damage or a stop makes it unsound.
    EXPECT_TRUE(report.sound());
}

INSTANTIATE_TEST_SUITE_P(AllVersions, PerFileCrcs, ::testing::ValuesIn(core_test::all_versions),
                         core_test::version_name);

// A record that says it keeps a CRC-32 (verification kind 1) is believed: CRC-32s that follow
// some other rule are damage in every file, not a sign that the archive was written otherwise.
TEST(PerFileCrcs, RecordsThatClaimACrcAreBelievedEvenWhenNoneMatches)
{
    for (unsigned version : {6u, 7u, 9u, 10u}) {
        SCOPED_TRACE(version);
        sga_test::ArchiveSpec recipe = core_test::sample_spec(version);
        // A work list of directories, begun with the root and extended while it is walked. It
        // holds pointers into the recipe, which stay valid because the recipe's own vectors are
        // not resized here.
        std::vector<sga_test::DirSpec*> dirs{&recipe.entry_points[0].root};
        // Goes by index because push_back below may move the list's storage, which would break an
        // iterator or a range loop. The XOR with a value other than zero makes sure that each
        // stored CRC-32 is wrong.
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            for (sga_test::FileSpec& f : dirs[i]->files)
                f.crc = sga_test::crc32_of(f.content) ^ 0x5A5A5A5Au;
            for (sga_test::DirSpec& d : dirs[i]->dirs)
                dirs.push_back(&d);
        }
        const test_report report = run(*core_test::open_built(sga_test::build_archive(recipe)), 2);
        // One damage for each of the sample's five files, and no warning about the archive in
        // their place.
        EXPECT_EQ(report.damage_count(), 5u);
        EXPECT_EQ(report.warning_count(), 0u);
        EXPECT_FALSE(report.sound());
    }
}

// What a failing disk leaves, in archives whose only CRC-32s cannot match one another: one file
// with one byte changed, and twenty files whose data area reads as zeros. Where the CRC-32 is
// evidently the archive's own (a record's verification kind, a header naming its file) that is
// damage; zeroed headers name nothing, and there the warning stays.
TEST(PerFileCrcs, DamageIsFoundWhereNoFileIsLeftToMatch)
{
    for (unsigned version : core_test::all_versions) {
        SCOPED_TRACE(version);
        sga_test::ArchiveSpec one;
        one.version = version;
        one.entry_points.push_back({"Main", {}});
        // With a single file there is no other whose matching CRC-32 could show that the archive's
        // CRC-32s are to be believed.
        one.entry_points[0].root.files.push_back(
            {.name = "only.txt", .content = sga_test::to_bytes("the one file here")});
        sga_test::BuiltArchive built = sga_test::build_archive(one);
        built.bytes.at(built.file_data[0] + 3) ^= 0x20;
        sga_test::sign_version2(built);
        const test_report changed = run(*core_test::open_built(built), 2);
        ASSERT_EQ(changed.findings.size(), 1u);
        EXPECT_EQ(changed.findings[0].path, "Main/only.txt");
        EXPECT_EQ(changed.findings[0].level, severity::damage);
        // The first 22 characters end with the colon; the stored and computed numbers after it are
        // not compared.
        EXPECT_EQ(changed.findings[0].problem.substr(0, 22), "CRC-32 does not match:");
        // From the colon on, the summary must read exactly ": 1 problem": singular, and with no
        // count of warnings.
        EXPECT_EQ(summary_text(changed).substr(summary_text(changed).find(':')), ": 1 problem");

        sga_test::ArchiveSpec twenty = one;
        twenty.entry_points[0].root.files.clear();
        // File i holds 100 + i bytes of the value i + 1, from 100 bytes of 1 to 119 bytes of 20.
        // None holds zeros, so zeroing the data area changes the content of each one.
        for (int i = 0; i < 20; ++i)
            twenty.entry_points[0].root.files.push_back(
                {.name = "file" + std::to_string(i) + ".bin",
                 .content = sga_test::byte_buffer(100 + i, static_cast<unsigned char>(i + 1))});
        built = sga_test::build_archive(twenty);
        // Clears everything from the start of the data area to the end of the archive, the files'
        // headers with their contents. The records lie outside it and still list twenty files.
        std::fill(built.bytes.begin() + static_cast<std::ptrdiff_t>(built.data_offset),
                  built.bytes.end(), 0);
        sga_test::sign_version2(built);
        const test_report zeroed = run(*core_test::open_built(built), 3);
        // From version 6 on the record itself claims a CRC-32, so each zeroed file is damage.
        // Before that only the headers could vouch for the numbers, and one warning stands for the
        // whole archive.
        if (version >= 6) {
            EXPECT_EQ(zeroed.damage_count(), 20u);
            EXPECT_EQ(zeroed.warning_count(), 0u);
        } else {
            EXPECT_EQ(texts(zeroed), std::vector<std::string>{std::string(crcs_unusable) +
                                                              " (warning)"});
        }
    }
}

// Real version 2 archives: 138-byte entry points, and names longer than the header's 256 bytes
// of which it keeps the tail. Every CRC-32 matches; a changed byte is caught.
TEST(PerFileCrcs, TheRealVersion2ShapeIsChecked)
{
    sga_test::ArchiveSpec recipe = core_test::sample_spec(2);
    recipe.v2_v4_entry_points_138 = true;
    // The name is 304 characters long, 48 more than the header has room for, so a comparison with
    // the full name would fail.
    recipe.entry_points[0].root.files.push_back(
        {.name = std::string(300, 'n') + ".txt", .content = sga_test::to_bytes("long name"),
         .storage = Storage::zlib});
    sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // Tested unchanged first: if the unusual shape caused findings of its own, the single one
    // expected after the change would prove nothing.
    EXPECT_TRUE(run(*core_test::open_built(built), 2).findings.empty());
    change_readme(built);
    const test_report report = run(*core_test::open_built(built), 2);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].path, "Main/readme.txt");
    EXPECT_EQ(report.findings[0].problem.substr(0, 22), "CRC-32 does not match:");
}

// --- Version 2 header checksums ---------------------------------------------------------------

struct ChecksumCase {
    const char* name;
    // A function rather than a number, because most of these offsets are known only once the
    // archive has been built.
    std::function<std::uint64_t(const sga_test::BuiltArchive&)> byte; // absolute offset to flip
    bool data_fails, header_fails;
    bool crc_fails = false; // a content byte: the file's own CRC-32 catches it too

    friend void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }
};

class Version2Checksums : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Version2Checksums, ReportWhichDigestFails)
{
    const ChecksumCase& c = GetParam();
    sga_test::ArchiveSpec recipe = core_test::sample_spec(2);
    // One case flips the last byte of the data header and expects the two digests to be the only
    // findings, so that byte must not belong to anything else that is tested.
    recipe.data_header_padding = 8;
    sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // The unchanged archive must be sound, so that what is found later comes from the one flipped
    // byte.
    ASSERT_TRUE(run(*core_test::open_built(built), 2).sound());
    built.bytes.at(c.byte(built)) ^= 0x20;
    const auto archive = core_test::open_built(built);

    const test_report report = run(*archive, 2);
    std::vector<std::string> problems;
    std::vector<std::string> expected;
    // The expected list is filled in report order: findings of entries first, then the checksum
    // over all data, then that of the data header.
    if (c.crc_fails)
        expected.push_back("Main/readme.txt: CRC-32 does not match");
    // Entry findings are cut to 21 characters, which leaves "CRC-32 does not match" without the
    // colon and numbers. Findings with an empty path concern the archive and are compared whole.
    for (const finding& f : report.findings) {
        EXPECT_EQ(f.level, severity::damage);
        // Nothing else is wrong: the CRC-32 is all a stored entry has to check.
        problems.push_back(f.path.empty() ? f.problem
                                          : f.path + ": " + f.problem.substr(0, 21));
    }
    if (c.data_fails)
        expected.push_back("the archive checksum (MD5 in header bytes 12-27, over the data "
                           "header and all data) does not match");
    if (c.header_fails)
        expected.push_back("the data header checksum (MD5 in header bytes 156-171) does not match");
    EXPECT_EQ(problems, expected);
    EXPECT_FALSE(report.sound());

    // Below the root only entries are tested: the archive's checksums say nothing of a part.
    const void* data = core_test::find_directory(*archive, nullptr, {"Main", "data"});
    // Holds in the case of the changed readme too, since that file lies in Main and not in
    // Main/data.
    EXPECT_TRUE(run(*archive, 2, data, "Main/data").sound());
}

// The archive checksum also covers the data header, so a byte flipped there fails both digests,
// while a content byte fails only the first. Flipping a digest field fails just that digest: 12 +
// 15 = 27 is the last byte of one field, 156 the first of the other.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Version2Checksums,
    ::testing::Values(
        ChecksumCase{"StoredEntryByte",
                     [](const auto& b) { return b.file_data[b.file_index("readme.txt")] + 3; },
                     true, false, true},
        ChecksumCase{"DataHeaderByte",
                     [](const auto& b) { return b.data_header_offset + b.data_header_size - 1; },
                     true, true},
        ChecksumCase{"DataDigestField", [](const auto&) { return 12 + 15; }, true, false},
        ChecksumCase{"HeaderDigestField", [](const auto&) { return 156; }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Versions 4 and 5 keep fields at the same places, but what they cover is unknown: never damage.
TEST(Checksums, UnknownDigestsOfVersions4And5AreNotChecked)
{
    for (unsigned version : {4u, 5u}) {
        sga_test::BuiltArchive built = sga_test::build_archive(core_test::sample_spec(version));
        // Fills bytes 12-27 and 156-171 with 1 to 16, so that both fields hold something rather
        // than being empty; if they were checked as in version 2, the archive would not be sound.
        for (unsigned i = 0; i < 16; ++i)
            built.bytes.at(12 + i) = built.bytes.at(156 + i) = static_cast<unsigned char>(i + 1);
        EXPECT_TRUE(run(*core_test::open_built(built), 2).sound()) << version;
    }
}

// --- The hierarchy ----------------------------------------------------------------------------

sga_test::FileSpec text_file(std::string name, std::string content)
{
    return {.name = std::move(name), .content = sga_test::to_bytes(content),
            .storage = Storage::zlib};
}

// Main: dirs {sub, loop (lists the root), broken (a range past the table)},
//       files {a.txt, a.txt, ".."};  sub: dir {both}, files {both, bad.bin (cut stream)}.
sga_test::ArchiveSpec damaged_hierarchy(unsigned version)
{
    sga_test::DirSpec sub{.name = "sub"};
    sub.dirs = {{.name = "both"}};
    // Packed here by hand so that the stream can be cut. A zlib stream ends in a four-byte
    // Adler-32, so dropping six bytes takes that and the last two bytes of the compressed data.
    sga_test::FileSpec bad = text_file("bad.bin", std::string(300, 'x'));
    bad.packed = sga_test::encode(bad.content, Storage::zlib);
    bad.packed->resize(bad.packed->size() - 6);
    sub.files = {text_file("both", "file"), bad};
    sga_test::DirSpec root;
    // The ranges are set by hand and exclude their end: 0 to 1 is directory 0 alone, the root,
    // which makes loop contain its own parent. A range up to 900 runs far past the few directories
    // there are.
    root.dirs = {sub, {.name = "loop", .first_directory = 0, .end_directory = 1},
                 {.name = "broken", .first_directory = 0, .end_directory = 900}};
    root.files = {text_file("a.txt", "one"), text_file("a.txt", "two"), text_file("..", "up")};
    sga_test::ArchiveSpec recipe;
    recipe.version = version;
    recipe.entry_points.push_back({"Main", root});
    return recipe;
}

TEST(Hierarchy, EveryKindOfDamageIsFoundInArchiveOrderAndTheRestStillTested)
{
    const auto archive = core_test::open_built(sga_test::build_archive(damaged_hierarchy(7)));
    const test_report report = run(*archive, 2);
    // A directory's own files come before its subdirectories, so Main's two findings precede those
    // in sub, and loop and broken follow in the order they are listed.
    const std::vector<plain_finding> expected = {
        {"Main/a.txt", severity::warning}, // the second a.txt would overwrite the first
        {"Main/__", severity::damage},     // "..", as extraction would have to name it
        {"Main/sub/both", severity::damage},
        {"Main/sub/bad.bin", severity::damage},
        {"Main/loop/_", severity::damage},
        {"Main/broken", severity::damage},
    };
    // Must be an ASSERT: the checks below index six findings, which are there only if this holds.
    ASSERT_EQ(where(report), expected);
    EXPECT_EQ(report.findings[0].problem,
              "two files of this name: extracting, the second overwrites the first");
    EXPECT_EQ(report.findings[1].problem,
              "Cannot extract the item named '..' in <root>: it is not a usable file name");
    EXPECT_EQ(report.findings[2].problem,
              "a file and a directory of this name: they cannot both be extracted");
    EXPECT_NE(report.findings[3].problem.find("Could not fully decompress data"),
              std::string::npos);
    EXPECT_NE(report.findings[4].problem.find("loops"), std::string::npos);
    EXPECT_NE(report.findings[5].problem.find("corrupt"), std::string::npos);
    // Every file was still read: the two a.txt, "..", both and bad.bin.
    EXPECT_EQ(report.files, 5u);
    // Six findings, of which the doubled a.txt is the one warning, leave five problems.
    EXPECT_EQ(summary_text(report),
              "5 files, " + std::to_string(report.bytes) + " bytes tested: 5 problems, 1 warning");
}

TEST(Hierarchy, TheCorruptMarkerAsStartIsOneFinding)
{
    const auto archive = core_test::open_built(sga_test::build_archive(damaged_hierarchy(7)));
    const void* broken = core_test::find_directory(*archive, nullptr, {"Main", "broken"});
    // A directory whose range cannot be used lists the marker corrupt_item in place of children.
    // It must be compared as a pointer and does not stand for a real directory.
    const void* marker = archive->directories(broken).at(0);
    ASSERT_EQ(marker, corrupt_item);
    const test_report report = run(*archive, 1, marker, "Main/broken/x");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(where(report), (std::vector<plain_finding>{{"Main/broken/x", severity::damage}}));
}

// --- Parts, stopping, threads -----------------------------------------------------------------

TEST(Parts, PathsStartAtTheTestedItem)
{
    sga_test::ArchiveSpec recipe = core_test::sample_spec(6);
    // 0x78 0x9C is a plain zlib header, the 1 opens a final block of stored bytes, and the 2 is
    // half of that block's two-byte length. The stream therefore ends before it gives any content.
    recipe.entry_points[0].root.dirs[0].dirs[0].files[1].packed = byte_buffer{0x78, 0x9C, 1, 2};
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    const void* art = core_test::find_directory(*archive, nullptr, {"Main", "data", "art"});
    const void* blue = core_test::find_file(*archive, art, "blue.txt");

    EXPECT_EQ(where(run(*archive, 2, art, "Main/data/art")),
              (std::vector<plain_finding>{{"Main/data/art/blue.txt", severity::damage}}));
    const test_report one = run(*archive, 2, blue, "Main/data/art/blue.txt");
    EXPECT_EQ(where(one),
              (std::vector<plain_finding>{{"Main/data/art/blue.txt", severity::damage}}));
    EXPECT_EQ(one.files, 1u);
    // The part's findings equal those of the whole, paths included, because the path passed in is
    // what the root would have led to and nothing outside art is damaged.
    EXPECT_EQ(where(run(*archive, 2)), where(run(*archive, 2, art, "Main/data/art")));
}

TEST(Stopping, AStoppedTestIsNeverSound)
{
    const auto archive = core_test::open_built(sga_test::build_archive(core_test::sample_spec(2)));
    for (unsigned jobs : {1u, 2u}) {
        // A new flag for each round, as the callback below sets it. Options keep only its address,
        // so it must live until test_archive returns.
        std::atomic<bool> cancel{false};
        test_options options;
        options.jobs = jobs;
        options.cancel = &cancel;
        // Asks for the stop at the first progress report, which must already know the total of
        // five.
        options.progress = [&](const test_progress& p) {
            EXPECT_EQ(p.files_total, 5u);
            cancel = true;
        };
        const test_report report = test_archive(*archive, nullptr, "", options);
        EXPECT_TRUE(report.stopped);
        EXPECT_FALSE(report.sound());
        // Exactly one file is counted even with two jobs: whatever a second thread had begun does
        // not enter the report.
        EXPECT_EQ(report.files, 1u);
        EXPECT_EQ(summary_text(report).find("1 file, "), 0u);
        EXPECT_NE(summary_text(report).find("before the test was stopped"), std::string::npos);
    }
}

// Many entries, every seventh damaged: findings arrive in archive order whatever the threads.
TEST(Threads, FindingsKeepArchiveOrderOnAnyNumberOfJobs)
{
    sga_test::DirSpec root;
    for (int i = 0; i < 300; ++i) {
        sga_test::FileSpec f = text_file("f" + std::to_string(i), std::string(1000 + i, 'a' + i % 26));
        // Damages files 3, 10, 17 and so on up to 297, which makes (297 - 3) / 7 + 1 = 43. Their
        // stream's last byte belongs to the Adler-32, so the content unpacks in full and only the
        // closing check fails.
        if (i % 7 == 3) {
            f.packed = sga_test::encode(f.content, Storage::zlib);
            f.packed->back() ^= 1;
        }
        root.files.push_back(f);
    }
    sga_test::ArchiveSpec recipe;
    recipe.version = 9;
    recipe.entry_points.push_back({"Main", root});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));

    std::vector<std::string> streamed;
    test_options options;
    options.jobs = 1;
    // The run on one job is the measure for the others, so its count and first path are checked on
    // their own.
    const test_report one = test_archive(*archive, nullptr, "", options);
    ASSERT_EQ(one.findings.size(), 43u);
    EXPECT_EQ(one.findings.front().path, "Main/f3");
    for (unsigned jobs : {2u, 4u}) {
        options.jobs = jobs;
        streamed.clear();
        // The vector is filled without a lock, which relies on the calls to found coming one at a
        // time. Their order must already be the archive's, not only that of the finished report.
        options.found = [&](const finding& f) { streamed.push_back(f.path); };
        const test_report many = test_archive(*archive, nullptr, "", options);
        EXPECT_EQ(where(many), where(one)) << jobs;
        ASSERT_EQ(streamed.size(), one.findings.size());
        for (std::size_t i = 0; i < streamed.size(); ++i)
            EXPECT_EQ(streamed[i], one.findings[i].path);
    }
}

} // namespace

// --- On a thread of its own -------------------------------------------------------------------

namespace {

// Collects what the background thread posts, for the test's own thread to wait on. It must be
// declared before the background_test that posts to it, so that it is destroyed after it.
struct posted_updates {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<background_test::update> updates;

    void post(background_test::update u)
    {
        std::lock_guard lock(mutex);
        updates.push_back(std::move(u));
        changed.notify_all();
    }
    bool wait_finished()
    {
        std::unique_lock lock(mutex);
        // The condition is looked at before the first wait, so a final update that came early is
        // not missed. After 30 seconds it gives false, and a test that hangs fails instead of
        // blocking the run.
        return changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return !updates.empty() && updates.back().finished;
        });
    }
};

} // namespace

TEST(Background, HandsOverEveryFindingOnceAndEndsWithTheReport)
{
    const auto archive = core_test::open_built(sga_test::build_archive(damaged_hierarchy(7)));
    posted_updates seen;
    {
        // The inner block ends the background test before seen.updates is read below without the
        // lock.
        background_test test(archive, nullptr, "", [&](background_test::update u) {
            seen.post(std::move(u));
        }, 2, std::chrono::milliseconds(0));
        ASSERT_TRUE(seen.wait_finished());
    }
    std::vector<plain_finding> streamed;
    for (const auto& u : seen.updates)
        for (const finding& f : u.findings)
            streamed.push_back({f.path, f.level});
    const background_test::update& last = seen.updates.back();
    ASSERT_TRUE(last.report);
    // The findings of the updates, put end to end, must equal the final report: one left out, sent
    // twice or out of order would show here.
    EXPECT_EQ(streamed, where(*last.report));
    EXPECT_EQ(streamed.size(), 6u);
    EXPECT_EQ(last.progress.files_done, 5u);
    EXPECT_EQ(last.progress.files_total, 5u);
    // Written as i + 1 < size so that the last update is left out without subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 1 < seen.updates.size(); ++i)
        EXPECT_FALSE(seen.updates[i].finished);
}

TEST(Background, StopsSoonAndReportsTheStop)
{
    sga_test::DirSpec root;
    // Eight million bytes and more in 2000 files, to leave work undone when the stop arrives right
    // after the start.
    for (int i = 0; i < 2000; ++i)
        root.files.push_back(text_file("f" + std::to_string(i), std::string(4000, 'a' + i % 26)));
    sga_test::ArchiveSpec recipe;
    recipe.version = 2;
    recipe.entry_points.push_back({"Main", root});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));

    posted_updates seen;
    background_test test(archive, nullptr, "", [&](background_test::update u) {
        seen.post(std::move(u));
    }, 2, std::chrono::milliseconds(0));
    test.stop();
    ASSERT_TRUE(seen.wait_finished());
    const background_test::update& last = seen.updates.back();
    ASSERT_TRUE(last.report);
    EXPECT_TRUE(last.report->stopped);
    // How many files were done before the stop depends on timing, so only an upper bound can be
    // checked.
    EXPECT_LT(last.report->files, 2000u);
}

// Destroying a running test waits for its thread; nothing is posted afterwards.
TEST(Background, DestroyedWhileRunning)
{
    const auto archive = core_test::open_built(sga_test::build_archive(core_test::sample_spec(5)));
    // Atomic because the background thread raises it while this thread may read it.
    std::atomic<int> posts{0};
    {
        background_test test(archive, nullptr, "", [&](background_test::update) { ++posts; }, 2);
    }
    const int after = posts.load();
    // Gives a late post time to arrive; one that came after the destructor would change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(posts.load(), after);
    EXPECT_GE(after, 1); // the final update always comes
}

namespace {

// The window's summary groups its numbers as every count in the window is grouped; the
// command line's stays plain for scripts.
TEST(Summary, NumbersGroupedForTheWindowAndPlainForScripts)
{
    // Filled by hand, as the summary needs only the counts and the findings' levels. 1234567 needs
    // two separators and 1200 needs one, while the single warning checks the singular.
    test_report report;
    report.files = 30000;
    report.bytes = 1234567;
    for (int i = 0; i < 1200; ++i)
        report.findings.push_back({"a", "bad", severity::damage});
    report.findings.push_back({"b", "odd", severity::warning});
    EXPECT_EQ(summary_text(report), "30000 files, 1234567 bytes tested: 1200 problems, 1 warning");
    EXPECT_EQ(summary_text(report, true),
              "30 000 files, 1 234 567 bytes tested: 1 200 problems, 1 warning");
}

} // namespace
