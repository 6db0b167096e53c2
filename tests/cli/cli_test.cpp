// tarnwick-cli end to end: the built executable run on fixture archives of every version.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "../extract/run_fixture.h"
#include "../extract/sample_tree.h"
#include "cli_run.h"
#include "testsupport/zeros_stream.h"

namespace {

using namespace extract_test;
using namespace cli_test;
namespace fs = std::filesystem;

// A run whose standard output is only counted, and whose peak resident memory is measured.
struct measured_run {
    // Stays -1 when the pipe or the fork fails or the run does not end by exiting, so such a run
    // cannot be taken for a success or for an expected failure with status 1.
    int status = -1;
    // Counted instead of kept: some runs print 256 MiB, and holding that here would make the test
    // itself the large process.
    std::uint64_t out_bytes = 0;
    bool out_all_zero = true;
    std::string err;
    long peak_kib = 0;
};

// Runs the tool through a helper that writes its peak memory to a file, reads standard output in
// 64 KiB pieces without storing it, and collects the exit status, the peak and standard error once
// the output has ended.
measured_run run_cli_measured(const std::vector<std::string>& args, const scratch_dir& scratch)
{
    const std::string err_path = scratch / "stderr.txt";
    const std::string peak_path = scratch / "peak.txt";
    int out[2];
    if (::pipe(out) != 0)
        return {};
    // Started through the measuring helper: a child forked from here would count this test's
    // own resident memory as the tool's.
    std::vector<std::string> argv_text{TARNWICK_PEAK_RSS, peak_path, TARNWICK_CLI};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // Built once argv_text is complete, since a string added later could move the others and leave
    // these pointers dangling. The closing null pointer is what execv takes as the end of the
    // list.
    std::vector<char*> argv;
    for (std::string& arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        // A child that cannot set up its descriptors leaves with 127 and does not run the tool
        // with the test's own ones. _exit skips the clean-up of the test process it was forked
        // from.
        if (err < 0 || in < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0)
            ::_exit(127);
        ::close(out[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    measured_run result;
    std::vector<unsigned char> buffer(1 << 16);
    ssize_t n;
    // Zero means that the last write end is closed, which is why the parent closes its own first.
    // An interrupted read is tried again; any other error ends the collection, and the byte count
    // then falls short.
    while ((n = ::read(out[0], buffer.data(), buffer.size())) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        result.out_bytes += static_cast<std::uint64_t>(n);
        // The scan stops for good at the first byte that is not zero, while the counting goes on
        // to the end of the output.
        for (ssize_t i = 0; i < n && result.out_all_zero; ++i)
            result.out_all_zero = buffer[static_cast<std::size_t>(i)] == 0;
    }
    ::close(out[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // No report is no measurement: it must not pass for a small peak.
    const std::string peak = read_file(peak_path);
    // A missing report becomes the largest long, so a comparison with an upper bound fails for it.
    result.peak_kib = peak.empty() ? std::numeric_limits<long>::max() : std::atol(peak.c_str());
    result.err = read_file(err_path);
    // Both files are removed so that a later run in the same scratch directory cannot read this
    // one's figures as its own, should it leave none.
    fs::remove(err_path);
    fs::remove(peak_path);
    return result;
}

// The name is the same for each call: a second archive in one scratch directory replaces the
// first. Tests that need two archives side by side write the other one under a name of its own.
std::string write_archive(const scratch_dir& scratch, const sga_test::BuiltArchive& built)
{
    const std::string path = scratch / "fixture.sga";
    sga_test::write_file(path, built);
    return path;
}

// Stores the content as a zlib stream, whatever its length, so even one-letter files go through
// inflation. The values are given by position and depend on the order of FileSpec's members.
sga_test::FileSpec text_file(const std::string& name, const std::string& content)
{
    return {name, sga_test::to_bytes(content), sga_test::Storage::zlib};
}

// A line counts once its line break is there; text after the last break is dropped. "a\nb" gives
// just "a", and an empty text gives no lines, so a missing final line break shows up as a line too
// few.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

// The parameter is the archive version. Each test of this suite, wherever it stands in the file,
// runs once for each supported version.
class CliVersions : public ::testing::TestWithParam<unsigned> {};

// The expected order puts the files of a directory before those of its sub-directories: the three
// at the root, then the two in art, then the one in art/deep. The accented name must come out as
// UTF-8.
TEST_P(CliVersions, ListsInExtractionOrderWithLongFields)
{
    scratch_dir scratch;
    // The built archive is kept beside its file on disk, because the checksum expected in the long
    // listing is taken from it.
    const sga_test::BuiltArchive built = sga_test::build_archive(sample_archive(GetParam()));
    const std::string archive = write_archive(scratch, built);

    const run_result plain = run_cli({"list", archive}, scratch);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "data/readme.txt\ndata/packed.bin\ndata/caf\xC3\xA9.txt\n"
                         "data/art/logo.ucs\ndata/art/notes.txt\ndata/art/deep/deep.txt\n");

    const run_result below = run_cli({"list", "-l", archive, "data/art/deep"}, scratch);
    ASSERT_EQ(below.status, 0) << below.err;
    // The sample's times are 0, which no version shows: it is what a writer that kept no time
    // wrote (version 10 has none at all).
    const std::string time = "-";
    // The CRC-32 of versions 2, 4 and 5 precedes the data; later records keep it with their
    // verification kind.
    char crc[16];
    // The builder files its checksums under the path as stored, without the entry point and with
    // backslashes. Eight digits, zero-filled, match the listing; with 0x and the terminator that
    // is 11 of the 16 bytes.
    std::snprintf(crc, sizeof crc, "0x%08x",
                  static_cast<unsigned>(built.file_crcs[built.file_index("art\\deep\\deep.txt")]));
    const std::string verification = GetParam() <= 5 ? "-" : "1";
    // The columns are size, packed size, time, storage, CRC-32, verification and path, parted by
    // tabs. The packed size is found by encoding the same 5000 bytes again with the encoder of the
    // fixture, so it follows a change of compression settings.
    EXPECT_EQ(below.out, "5000\t" + std::to_string(sga_test::encode(pattern(5000, 3),
                                                                   sga_test::Storage::zlib).size()) +
                             "\t" + time + "\tzlib\t" + crc + "\t" + verification +
                             "\tdata/art/deep/deep.txt\n");
}

TEST_P(CliVersions, ExtractsEverythingByteForByteAndCatsOneFile)
{
    scratch_dir scratch;
    const sga_test::ArchiveSpec recipe = sample_archive(GetParam());
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    // Neither all nor all/new exists yet, so the tool has to make the missing parents of its
    // destination as well.
    const std::string all = scratch / "all/new";
    const run_result whole = run_cli({"extract", archive, "-o", all}, scratch);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out + whole.err, "") << "nothing but errors when not on a terminal";
    disk_tree expected;
    // A whole archive is extracted with its entry point as the top directory, while expected_tree
    // gives paths relative to that entry point. The prefix is therefore added here, and the
    // directory itself gets its own "<dir>" entry below.
    for (const auto& [path, content] : expected_tree(recipe.entry_points[0].root))
        expected["data/" + path] = content;
    expected["data/"] = "<dir>";
    EXPECT_EQ(read_tree(all), expected);

    const std::string some = scratch / "some";
    // One named directory behaves differently: its contents go straight into the destination,
    // without data/art in front, so the expected tree is that of art itself.
    ASSERT_EQ(run_cli({"extract", archive, "data/art", "-o", some}, scratch).status, 0);
    EXPECT_EQ(read_tree(some), expected_tree(recipe.entry_points[0].root.dirs[0]));

    const std::string one = scratch / "one";
    ASSERT_EQ(run_cli({"extract", archive, "data/art/deep/deep.txt", "-o", one}, scratch).status, 0);
    // The temporary that pattern returns lives until the end of the whole statement, long enough
    // for the string to copy its 5000 bytes.
    EXPECT_EQ(read_file(one + "/deep.txt"), std::string(reinterpret_cast<const char*>(pattern(5000, 3).data()), 5000));

    const run_result cat = run_cli({"cat", archive, "data/packed.bin"}, scratch);
    ASSERT_EQ(cat.status, 0) << cat.err;
    // The 70000 bytes are compared as a counted string, so zero bytes or line breaks among them do
    // not shorten the check.
    const auto packed = pattern(70000, 1);
    EXPECT_EQ(cat.out, std::string(packed.begin(), packed.end()));
}

TEST_P(CliVersions, FindPrintsMatchingPathsInArchiveOrder)
{
    scratch_dir scratch;
    const std::string archive =
        write_archive(scratch, sga_test::build_archive(sample_archive(GetParam())));
    const struct {
        const char* pattern;
        std::string out;
    } cases[] = {
        {"*.txt", "data/readme.txt\ndata/caf\xC3\xA9.txt\ndata/art/notes.txt\n"
                  "data/art/deep/deep.txt\n"},
        {"NOTES", "data/art/notes.txt\n"},
        {"art/", "data/art/logo.ucs\ndata/art/notes.txt\ndata/art/deep/deep.txt\n"},
        {"deep/*", "data/art/deep/deep.txt\n"},
    };
    for (const auto& c : cases) {
        const run_result r = run_cli({"find", archive, c.pattern}, scratch);
        EXPECT_EQ(r.status, 0) << c.pattern << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.pattern;
    }
    // Nothing found is no error, but scripts can tell.
    const run_result none = run_cli({"find", archive, "zzz"}, scratch);
    // The status is 1 as for an error, but both streams stay empty; that silence is how a script
    // tells "nothing found" from a failed run.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out + none.err, "");
}

TEST(CliExtract, SeveralPathsAndPatterns)
{
    scratch_dir scratch;
    const sga_test::ArchiveSpec recipe = sample_archive(7);
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const sga_test::DirSpec& art = recipe.entry_points[0].root.dirs[0];

    // Files named or matched side by side, a named directory under its own name.
    const std::string dest = scratch / "several";
    // Three kinds of argument at once. With several, a directory keeps its name, so deep.txt lands
    // in deep/, whereas the same directory given alone would pour its files straight into the
    // destination.
    const run_result r = run_cli(
        {"extract", archive, "data/art/deep", "*.ucs", "data/readme.txt", "-o", dest}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const disk_tree art_tree = expected_tree(art);
    disk_tree expected;
    expected["deep/"] = "<dir>";
    expected["deep/deep.txt"] = art_tree.at("deep/deep.txt");
    expected["logo.ucs"] = art_tree.at("logo.ucs");
    // readme.txt comes from the tree of the whole entry point; the other two are looked up in the
    // tree of art.
    expected["readme.txt"] = expected_tree(recipe.entry_points[0].root).at("readme.txt");
    EXPECT_EQ(read_tree(dest), expected);

    // A lone pattern writes its files side by side.
    const std::string texts = scratch / "texts";
    ASSERT_EQ(run_cli({"extract", archive, "*notes*", "-o", texts}, scratch).status, 0);
    EXPECT_EQ(read_tree(texts),
              (disk_tree{{"notes.txt", art_tree.at("notes.txt")}}));

    // Every argument is looked up before anything is made.
    const std::string untouched = scratch / "untouched";
    // The first argument is good and the second matches nothing. Had the tool worked through them
    // one by one, readme.txt would be on disk before the error came.
    const run_result bad =
        run_cli({"extract", archive, "data/readme.txt", "zzz*", "-o", untouched}, scratch);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "tarnwick-cli: No file matches zzz*\n");
    EXPECT_FALSE(fs::exists(untouched));
}

// A second run into the same place: by default the user's edits are replaced, as scripts rely
// on; --existing skip keeps them, --existing rename keeps them and numbers the new files.
TEST(CliExtract, ExistingFilesAreReplacedSkippedOrKeptBeside)
{
    scratch_dir scratch;
    const sga_test::ArchiveSpec recipe = sample_archive(7);
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    // The content the archive holds; the user's copy is "mine", so either text in the file
    // afterwards tells which of the two survived.
    const std::string readme = expected_tree(recipe.entry_points[0].root).at("readme.txt");
    // The first row gives no option and has the same outcome as an explicit replace. The option is
    // tried both with its value as the next word and joined by an equals sign.
    const struct {
        std::vector<std::string> options;
        std::string kept;     // what readme.txt holds afterwards
        bool numbered;        // the archive's written as "readme (2).txt"
    } cases[] = {
        {{}, readme, false},
        {{"--existing", "replace"}, readme, false},
        {{"--existing=skip"}, "mine", false},
        {{"--existing", "rename"}, "mine", true},
        // The last answer holds, as for -j.
        {{"--existing", "replace", "--existing", "skip"}, "mine", false},
    };
    for (const auto& c : cases) {
        const std::string dest = scratch / "dest";
        // Starts each case from an empty destination, so that a numbered file from an earlier case
        // cannot satisfy this one.
        fs::remove_all(dest);
        fs::create_directories(dest + "/data");
        write_text_file(dest + "/data/readme.txt", "mine");
        // One file, and the whole entry point, whose files go straight into -o.
        for (const bool wholeEntryPoint : {false, true}) {
            // The second round uses the same directory, so the user's text is put back and the
            // numbered copy removed; the first round may have replaced the one and made the other.
            write_text_file(dest + "/data/readme.txt", "mine");
            fs::remove(dest + "/data/readme (2).txt");
            std::vector<std::string> args = {"extract"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            // The destination is dest/data in both rounds. A single file lands directly in it and
            // so do the files of the named entry point, which makes both rounds meet the same
            // existing readme.txt.
            args.insert(args.end(),
                        {archive, wholeEntryPoint ? "data" : "data/readme.txt", "-o", dest + "/data"});
            const run_result r = run_cli(args, scratch);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(dest + "/data/readme.txt"), c.kept) << wholeEntryPoint;
            EXPECT_EQ(fs::exists(dest + "/data/readme (2).txt"), c.numbered) << wholeEntryPoint;
            if (c.numbered) {
                EXPECT_EQ(read_file(dest + "/data/readme (2).txt"), readme);
            }
        }
    }
    // An unknown answer, a value that is really the next option, an empty value, and the option on
    // a command that writes no files. Each is a usage error, status 2, and not a failed
    // extraction, status 1.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"extract", archive, "--existing", "overwrite", "-o", "x"},
          {"extract", archive, "--existing", "-o", "x"},
          {"extract", archive, "--existing=", "-o", "x"},
          {"list", archive, "--existing", "skip"}}) {
        EXPECT_EQ(run_cli(refused, scratch).status, 2) << refused[2];
    }
}

// Version 2 keeps each file's time in the header before its data: list -l shows it, and the
// extracted file has it, as every other version's files have theirs.
TEST_P(CliVersions, TimesAreListedAndKeptOnExtractedFiles)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(GetParam());
    // Just readme.txt gets a time. The number is 26918 seconds into 8 February 2024 UTC, that is 7
    // h 28 min 38 s, hence the text 2024-02-08T07:28:38Z below.
    recipe.entry_points[0].root.files[0].modification_time = 1707377318;
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result listed = run_cli({"list", "-l", archive, "data/readme.txt"}, scratch);
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Version 10 has no field for the time, so there the listing shows a dash and the extracted
    // file keeps the moment it was written.
    const bool timed = GetParam() != 10;
    EXPECT_NE(listed.out.find(timed ? "\t2024-02-08T07:28:38Z\t" : "\t-\t"), std::string::npos)
        << listed.out;

    const std::string dest = scratch / "out";
    // Naming the entry point puts its files directly into the destination, which is why readme.txt
    // is looked for without data/ in front.
    ASSERT_EQ(run_cli({"extract", archive, "data", "-o", dest}, scratch).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat((dest + "/readme.txt").c_str(), &st), 0);
    if (timed) {
        EXPECT_EQ(st.st_mtime, 1707377318);
    } else {
        EXPECT_GT(st.st_mtime, 1707377318) << "the time it was written";
    }
}

TEST_P(CliVersions, InfoNamesVersionAndCounts)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(GetParam());
    // The name is given as UTF-16 and has to be printed as UTF-8, where the accented letter takes
    // the two bytes C3 A9.
    recipe.name = u"Caf\u00e9 assets";
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const run_result info = run_cli({"info", archive}, scratch);
    ASSERT_EQ(info.status, 0) << info.err;
    // rfind with position 0 can match just at the start, so this checks that the output begins
    // with these two lines.
    EXPECT_EQ(info.out.rfind("version: " + std::to_string(GetParam()) + ".0\n" +
                                 "name: Caf\xC3\xA9 assets\n",
                             0),
              0u)
        << info.out;
    EXPECT_EQ(info.out.find("platform:") != std::string::npos, GetParam() != 2);
    // The two directory counts differ on purpose: the total of 4 includes the root of the entry
    // point, while the line for the entry point counts the 3 directories below it.
    EXPECT_NE(info.out.find("entry points: 1\ndirectories: 4\nfiles: 6\n"), std::string::npos);
    EXPECT_NE(info.out.find("entry point \"data\": 3 directories, 6 files\n"), std::string::npos);

    // One of a kind is said so.
    sga_test::ArchiveSpec single{.version = GetParam(),
                                 .entry_points = {{.name = "one",
                                                   .root = {.files = {text_file("a.txt", "a")},
                                                            .dirs = {{.name = "sub"}}}}}};
    const run_result one = run_cli({"info", write_archive(scratch, sga_test::build_archive(single))},
                                   scratch);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("entry point \"one\": 1 directory, 1 file\n"), std::string::npos)
        << one.out;
}

INSTANTIATE_TEST_SUITE_P(AllVersions, CliVersions,
                         ::testing::ValuesIn(sga_test::supported_versions));

// An encrypted entry is listed like any other, but its content never comes out: cat and
// extract stop at it with its message, and write no byte of it.
TEST(CliEncrypted, ListedButNeverRead)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(10);
    // Marks the second root file alone; readme.txt stays readable, which the last cat of this test
    // uses to show that one encrypted entry does not spoil the archive.
    recipe.entry_points[0].root.files[1].encryption = 1; // packed.bin
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result list = run_cli({"list", archive, "data/packed.bin"}, scratch);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "data/packed.bin\n");

    const run_result cat = run_cli({"cat", archive, "data/packed.bin"}, scratch);
    EXPECT_EQ(cat.status, 1);
    EXPECT_EQ(cat.out, "");
    EXPECT_EQ(cat.err, "tarnwick-cli: packed.bin is encrypted\n");
    EXPECT_EQ(run_cli({"cat", archive, "data/readme.txt"}, scratch).out, "Read me\n");

    const run_result one = run_cli({"extract", archive, "data/packed.bin", "-o", scratch / "one"},
                                   scratch);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, "tarnwick-cli: packed.bin is encrypted\n");
    // The refusal has to come before the destination is made, not just before the file is written.
    EXPECT_FALSE(fs::exists(scratch / "one")) << "a destination was made for nothing";
}

// The job count goes anywhere after the command, in every spelling, and changes no byte.
TEST(CliJobs, AcceptedAnywhereAfterTheCommandWithTheSameOutput)
{
    scratch_dir scratch;
    const sga_test::ArchiveSpec recipe = sample_archive(7);
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const disk_tree expected = expected_tree(recipe.entry_points[0].root);

    int n = 0;
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"-j", "1"}, {"-j3"}, {"--jobs", "2"}, {"--jobs=4"}}) {
        // Places in the list extract, archive, -o, destination: right after the command, after the
        // archive, and at the very end. Place 3 is left out because it would part -o from its
        // value.
        for (std::size_t at : {1u, 2u, 4u}) {
            // The counter gives each of the 12 runs a destination of its own; files left by an
            // earlier run could otherwise pass for the output of this one. The option is inserted
            // afterwards, so args[at] is its first word.
            std::vector<std::string> args{"extract", archive, "-o", scratch / std::to_string(++n)};
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), jobs.begin(), jobs.end());
            const run_result r = run_cli(args, scratch);
            ASSERT_EQ(r.status, 0) << args[at] << " at " << at << ": " << r.err;
            EXPECT_EQ(read_tree(scratch / (std::to_string(n) + "/data")), expected) << args[at];
        }
        std::vector<std::string> cat{"cat", archive, "data/packed.bin"};
        cat.insert(cat.end(), jobs.begin(), jobs.end());
        const run_result r = run_cli(cat, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.at("packed.bin"));
    }

    // A missing, zero, unreadable or huge count, or the option on a command that does not inflate.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"extract", archive, "-o", scratch / "x", "-j"},
          {"extract", "-j0", archive, "-o", scratch / "x"},
          {"extract", "--jobs=two", archive, "-o", scratch / "x"},
          {"extract", "-j", "-1", archive, "-o", scratch / "x"},
          {"cat", "--jobs", "99999999999999999999", archive, "data/packed.bin"},
          {"list", "-j", "2", archive}}) {
        const run_result r = run_cli(args, scratch);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_NE(r.err.find("\nusage: tarnwick-cli"), std::string::npos) << r.err;
    }
    // The refused extractions all named this destination; a usage error must come before it is
    // made.
    EXPECT_FALSE(fs::exists(scratch / "x"));
}

// Scripts rely on what the command line accepts as much as on what it refuses: a word that
// looks like an option but is none of the command's, in any spelling, is refused before "--"
// and taken as it is after it; an option's value is the next word, whatever it looks like.
TEST(CliUsage, SpellingsAcceptedAndRefused)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    // An entry point named like an option.
    recipe.entry_points.push_back(
        {.name = "-j2",
         .root = {.files = {{.name = "a.txt", .content = sga_test::to_bytes("dash")}}}});
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const std::string dest = scratch / "dest";
    // Brackets keep words apart in a failure message and make blanks visible: the refused " 3"
    // shows as [ 3] and an empty argument as [].
    const auto shown = [](const std::vector<std::string>& args) {
        std::string text;
        for (const std::string& arg : args)
            text += "[" + arg + "]";
        return text;
    };

    // Help is the usage, on standard output; every refusal is one line saying what is wrong,
    // then the same usage, on standard error.
    const run_result help = run_cli({"--help"}, scratch);
    EXPECT_EQ(help.status, 0);
    // The whole help text is used below as the expected tail of each refusal, so its start is
    // checked first.
    EXPECT_EQ(help.out.rfind("usage: tarnwick-cli info [--json] ARCHIVE\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\n  -j N, --jobs N  extract, cat, test, grep, convert: inflate with N"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run_cli({"-h"}, scratch).out, help.out);

    // Several limits are drawn here: -o is not joined to its value and not given twice, short
    // options are not bundled, help and version take no arguments, and a count is plain digits up
    // to 256. A bad count fails even after a good one, and after -j the word "--" is taken as the
    // count.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"extract", archive, "-o" + dest},
          {"extract", archive, "-o=" + dest},
          {"extract", archive, "-o", dest, "-o", scratch / "other"},
          {"extract", archive, "-o"},
          {"extract", archive, "-o", ""},
          {"extract", archive, "--output", dest},
          {"list", "-ll", archive},
          {"list", "-lj2", archive},
          {"list", archive, "-1"},
          {"list", archive, "---x"},
          {"list", archive, "-!"},
          {"info", "-l", archive},
          {"list", archive, "-h"},
          {"list", archive, "--help"},
          {"--help", archive},
          {"-h", archive},
          {"--version", archive},
          {"cat", archive, "-j2/a.txt"},
          {"cat", archive, "data/readme.txt", "--jobs=", "2"},
          {"cat", archive, "data/readme.txt", "--jobs2"},
          {"cat", archive, "data/readme.txt", "-j", "0x10"},
          {"cat", archive, "data/readme.txt", "-j", "+3"},
          {"cat", archive, "data/readme.txt", "-j", " 3"},
          {"cat", archive, "data/readme.txt", "-j", "3 "},
          {"cat", archive, "data/readme.txt", "-j=3"},
          {"cat", archive, "data/readme.txt", "--jobs=257"},
          {"cat", archive, "data/readme.txt", "-j", "2", "-j0"},
          {"cat", archive, "data/readme.txt", "-j", "--", "2"}}) {
        const run_result r = run_cli(args, scratch);
        EXPECT_EQ(r.status, 2) << shown(args);
        EXPECT_EQ(r.out, "") << shown(args);
        // One past the first line break. What follows it has to equal the help text exactly, so a
        // second line of explanation would fail the comparison.
        const std::size_t first_line = r.err.find('\n') + 1;
        EXPECT_EQ(r.err.rfind("tarnwick-cli: ", 0), 0u) << shown(args) << r.err;
        EXPECT_EQ(r.err.substr(first_line), help.out) << shown(args);
    }
    EXPECT_FALSE(fs::exists(dest));

    // The other side of the same limits. A repeated -j is fine, unlike a repeated -o, and 256 is
    // the highest count. A lone dash is an ordinary path, so it ends in "no such file" with status
    // 1, not in a usage error. After "--", a second "--" is the pattern to find.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } accepted[] = {
        {{"cat", archive, "--", "-j2/a.txt"}, 0, "dash", ""},
        {{"cat", "--", archive, "-j2/a.txt"}, 0, "dash", ""},
        {{"cat", archive, "-j", "010", "data/readme.txt"}, 0, "Read me\n", ""},
        {{"cat", archive, "data/readme.txt", "--jobs=256"}, 0, "Read me\n", ""},
        {{"cat", "-j", "2", archive, "-j1", "data/readme.txt"}, 0, "Read me\n", ""},
        {{"list", archive, "-"}, 1, "",
         "tarnwick-cli: No such directory or file in the archive: -\n"},
        {{"find", archive, "--", "--"}, 1, "", ""},
        {{"find", archive, "--", "-j2/"}, 0, "-j2/a.txt\n", ""},
    };
    for (const auto& c : accepted) {
        const run_result r = run_cli(c.args, scratch);
        EXPECT_EQ(r.status, c.status) << shown(c.args) << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << shown(c.args);
        EXPECT_EQ(r.err, c.err) << shown(c.args);
    }
    // A repeated -l changes nothing: the output must equal that of a single one, and still be the
    // long form.
    const run_result long_twice =
        run_cli({"list", "-l", "-l", archive, "--", "-j2/a.txt"}, scratch);
    EXPECT_EQ(long_twice.status, 0) << long_twice.err;
    EXPECT_EQ(long_twice.out, run_cli({"list", "-l", archive, "--", "-j2/a.txt"}, scratch).out);
    EXPECT_NE(long_twice.out.find("\t-j2/a.txt\n"), std::string::npos) << long_twice.out;

    // The value of -o is the next word even when it reads as an option or as "--".
    ASSERT_EQ(run_cli({"extract", archive, "-o", "--", "data/readme.txt"}, scratch).status, 0);
    // The tool runs in the scratch directory, so a relative destination called "--" or "-j2" is
    // made there.
    EXPECT_EQ(read_file(scratch / "--/readme.txt"), "Read me\n");
    ASSERT_EQ(run_cli({"extract", archive, "data/readme.txt", "-o", "-j2"}, scratch).status, 0);
    EXPECT_EQ(read_file(scratch / "-j2/readme.txt"), "Read me\n");
    // An empty path stands for the whole archive, unlike an empty value for -o, which is refused
    // above.
    const run_result empty_path = run_cli({"list", archive, ""}, scratch);
    EXPECT_EQ(empty_path.status, 0) << empty_path.err;
    EXPECT_EQ(empty_path.out, run_cli({"list", archive}, scratch).out);
}

TEST(CliUsage, SaysWhatIsWrongBeforeTheUsage)
{
    scratch_dir scratch;
    const std::string archive = write_archive(scratch, sga_test::build_archive(sample_archive(7)));
    const std::string usage = run_cli({"--help"}, scratch).out;
    // Each row gives the text expected between the program's name and the usage. Where an option
    // is known to some other command, as -l is to list, the message names the command that does
    // not take it.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{}, "no command given"},
        {{"lst", "x"}, "unknown command 'lst'"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"list", "-x", archive}, "unknown option '-x' for list"},
        {{"info", "-l", archive}, "unknown option '-l' for info"},
        {{"extract", archive}, "extract needs -o DEST"},
        {{"extract", archive, "-o", "a", "-o", "b"}, "-o given more than once"},
        {{"cat", archive}, "wrong number of arguments for cat"},
        {{"find", archive, "a", "b"}, "wrong number of arguments for find"},
        {{"cat", archive, "data/readme.txt", "-j", "0x10"},
         "the number of jobs must be 1 to 256, not '0x10'"},
    };
    for (const auto& c : cases) {
        const run_result r = run_cli(c.args, scratch);
        EXPECT_EQ(r.status, 2) << c.problem;
        EXPECT_EQ(r.out, "") << c.problem;
        // The whole of standard error is compared, so the problem takes one line and nothing
        // stands between it and the usage.
        EXPECT_EQ(r.err, "tarnwick-cli: " + c.problem + "\n" + usage);
    }
}

// The sample's writer takes its options as the tool does: help is help, and a mistyped option
// is refused rather than made into the name of an archive.
TEST(CliSampleWriter, HelpAndWrongOptionsWriteNothing)
{
    scratch_dir scratch;
    // Runs the sample writer in the scratch directory, so a file it made by mistake from a bad
    // option would turn up in the directory listing below.
    const auto run = [&](const std::vector<std::string>& args) {
        return run_program(TARNWICK_MAKE_SAMPLE, args, scratch);
    };
    const run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tarnwick_make_sample [--version ", 0), 0u) << help.out;
    EXPECT_EQ(run({"-h"}).out, help.out);
    // A misspelt option, an unknown short one, --version without a value, a version that is not
    // supported, and two file names where one is taken.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--hlep"}, {"-v"}, {"--version"}, {"--version", "3", "x.sga"},
          {"a.sga", "b.sga"}}) {
        const run_result r = run(wrong);
        EXPECT_EQ(r.status, 2) << wrong[0];
        EXPECT_EQ(r.err.rfind("tarnwick_make_sample: ", 0), 0u) << wrong[0] << ": " << r.err;
        EXPECT_NE(r.err.find("\nusage: tarnwick_make_sample"), std::string::npos) << r.err;
    }
    // No archive has been written by the test itself up to here, so an entry found now could come
    // from nothing but the runs above.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "nothing written";

    // After "--" the name may begin with a dash. The info run below gets the path joined to the
    // scratch directory, which no longer looks like an option.
    const run_result made = run({"--version", "10", "--", "-x.sga"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(run_cli({"info", scratch / "-x.sga"}, scratch).out.rfind("version: 10.0\n", 0), 0u);
}

// PATH is matched as find and the games match names, ignoring ASCII case; a name spelt exactly
// as typed wins over one that differs only in case, and other letters are never folded.
TEST(CliPaths, MatchedIgnoringAsciiCaseExactSpellingFirst)
{
    scratch_dir scratch;
    // Two files differ in case alone, which forces a choice between them, and a third begins and
    // ends its stem with accented letters to show where folding stops.
    sga_test::ArchiveSpec recipe{
        .version = 7,
        .entry_points = {{.name = "Attrib",
                          .root = {.dirs = {{.name = "MyAttrib",
                                             .files = {text_file("More Ipsum.txt", "first"),
                                                       text_file("MORE IPSUM.TXT", "second"),
                                                       text_file("\xC3\x89t\xC3\xA9.txt",
                                                                 "summer")}}}}}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    // A path that is neither of the two spellings gets the first one stored. In the last two rows
    // the ASCII letters t and txt fold, so their capitals match, but a small accented e in place
    // of the capital one finds nothing.
    const struct {
        const char* path;
        int status;
        std::string out;
    } cases[] = {
        {"Attrib/MyAttrib/More Ipsum.txt", 0, "first"},
        {"Attrib/MyAttrib/MORE IPSUM.TXT", 0, "second"},
        {"ATTRIB/myattrib/more ipsum.txt", 0, "first"},
        {"attrib/MYATTRIB/More IPSUM.txt", 0, "first"},
        {"attrib/myattrib/\xC3\x89T\xC3\xA9.TXT", 0, "summer"},
        {"attrib/myattrib/\xC3\xA9t\xC3\xA9.txt", 1, ""},
    };
    for (const auto& c : cases) {
        const run_result r = run_cli({"cat", archive, c.path}, scratch);
        EXPECT_EQ(r.status, c.status) << c.path << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.path;
    }
    const run_result list = run_cli({"list", archive, "attrib/myattrib"}, scratch);
    EXPECT_EQ(list.status, 0) << list.err;
    // The directory part is printed as it was typed, the file names as the archive spells them.
    EXPECT_EQ(list.out, "attrib/myattrib/More Ipsum.txt\nattrib/myattrib/MORE IPSUM.TXT\n"
                        "attrib/myattrib/\xC3\x89t\xC3\xA9.txt\n");
    const std::string dest = scratch / "out";
    ASSERT_EQ(run_cli({"extract", archive, "ATTRIB/MYATTRIB", "-o", dest}, scratch).status, 0);
    EXPECT_EQ(read_file(dest + "/More Ipsum.txt"), "first");
}

TEST(CliErrors, OneLineMessagesAndExitCodes)
{
    scratch_dir scratch;
    write_text_file(scratch / "not.sga", std::string(300, 'x'));
    const std::string archive = write_archive(scratch, sga_test::build_archive(sample_archive(7)));

    // The complete standard error is compared, so each failure is a single line. Unlike the usage
    // errors these give status 1: the command line was fine, but what it named was not.
    struct error_case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const error_case cases[] = {
        {{"list", scratch / "not.sga"}, 1, "tarnwick-cli: File is not an SGA archive\n"},
        {{"info", scratch / "missing.sga"}, 1,
         "tarnwick-cli: Could not open " + (scratch / "missing.sga") +
             ": No such file or directory\n"},
        {{"cat", archive, "data/nothing"}, 1,
         "tarnwick-cli: No such directory or file in the archive: data/nothing\n"},
        {{"cat", archive, "data/art"}, 1, "tarnwick-cli: Not a file in the archive: data/art\n"},
    };
    for (const auto& c : cases) {
        const run_result r = run_cli(c.args, scratch);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err, c.err);
    }

    // Unreadable for anyone but the superuser, who reads it all the same.
    if (::geteuid() != 0) {
        const std::string locked = scratch / "locked.sga";
        write_text_file(locked, std::string(300, 'x'));
        fs::permissions(locked, fs::perms::none);
        EXPECT_EQ(run_cli({"info", locked}, scratch).err,
                  "tarnwick-cli: Could not open " + locked + ": Permission denied\n");
    }
    EXPECT_EQ(run_cli({"--help"}, scratch).status, 0);
    EXPECT_EQ(run_cli({"--version"}, scratch).out, "tarnwick-cli " TARNWICK_VERSION "\n");
}

TEST(CliErrors, HostileNamesWriteNothingOutsideTheDestination)
{
    // A stored backslash separates components, so only these can reach a name.
    for (const std::string hostile : {"..", "a/b"}) {
        scratch_dir scratch;
        sga_test::ArchiveSpec recipe = sample_archive(7);
        // The bad name is used twice, for a file in a directory inside art and for a directory of
        // art, so that both kinds are met on the way through the archive.
        recipe.entry_points[0].root.dirs[0].dirs[0].files.push_back(
            {.name = hostile, .content = sga_test::to_bytes("escape")});
        recipe.entry_points[0].root.dirs[0].dirs.push_back({.name = hostile});
        const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
        const std::string dest = scratch / "inside/dest";

        const run_result r = run_cli({"extract", archive, "-o", dest}, scratch);
        EXPECT_EQ(r.status, 1) << hostile;
        EXPECT_NE(r.err.find("is not a usable file name"), std::string::npos) << r.err;
        // Looks at the whole scratch directory, not just the destination, since an escape would
        // land beside it. This works because run_cli has already removed its file for standard
        // error.
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
            const std::string p = entry.path().string();
            EXPECT_TRUE(p == scratch / "fixture.sga" || p.rfind(scratch / "inside", 0) == 0) << p;
        }
    }
}

// A listing lists every entry, even below a name extraction refuses (as another writer keeps
// "Samples/String Samples" as one directory name): such lines are marked, and it exits 0.
TEST(CliList, ListsEveryEntryMarkingTheNamesExtractionRefuses)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe{
        .version = 2,
        .entry_points = {{.name = "Data",
                          .root = {.files = {text_file("first.txt", "1"), text_file("a/b", "2")},
                                   .dirs = {{.name = "Samples/String Samples",
                                             .files = {text_file("strings.txt", "3")},
                                             .dirs = {{.name = "deeper",
                                                       .files = {text_file("x.txt", "4")}}}},
                                            {.name = "fine",
                                             .files = {text_file("last.txt", "5")}}}}}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    // The mark is the same for both files below that directory: the refused name is the
    // directory's, whichever file the line is for.
    const std::string refused_dir =
        "\t(extract refuses the name 'Samples/String Samples': it is not a usable file name)\n";
    const run_result list = run_cli({"list", archive}, scratch);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    // Goes level by level: the root files, then those of Samples and of fine, and after them the
    // deeper directory, so last.txt precedes x.txt. A slash inside a name is shown as an
    // underscore, which keeps it from looking like another directory.
    EXPECT_EQ(list.out, "Data/first.txt\n"
                        "Data/a_b\t(extract refuses the name 'a/b': it is not a usable file name)\n"
                        "Data/Samples_String Samples/strings.txt" + refused_dir +
                        "Data/fine/last.txt\n"
                        "Data/Samples_String Samples/deeper/x.txt" + refused_dir);
    const run_result long_list = run_cli({"list", "-l", archive}, scratch);
    EXPECT_EQ(long_list.status, 0) << long_list.err;
    // The long form must not lose entries either: five files, five lines.
    EXPECT_EQ(lines_of(long_list.out).size(), 5u) << long_list.out;
    // Extraction itself still refuses, as before.
    EXPECT_EQ(run_cli({"extract", archive, "-o", scratch / "out"}, scratch).status, 1);
}

// A symbolic link planted below the destination where the run makes a directory stops the run,
// naming it, and nothing lands where it points: below a whole archive, and as the directory a
// named one gets among several arguments.
TEST(CliErrors, ALinkBelowTheDestinationIsNeverWrittenThrough)
{
    // With no paths the whole archive is extracted and art is made below data. With two arguments
    // the named directory goes by its own name straight below the destination, so the link has to
    // wait at art.
    const struct {
        std::vector<std::string> paths;
        const char* link;
    } cases[] = {{{}, "data/art"}, {{"data/art", "data/readme.txt"}, "art"}};
    for (const auto& c : cases) {
        scratch_dir scratch;
        const std::string archive =
            write_archive(scratch, sga_test::build_archive(sample_archive(7)));
        const std::string dest = scratch / "dest";
        // Makes the parent of the first link as well; the second case just finds an unused data
        // directory there.
        fs::create_directories(scratch / "dest/data");
        fs::create_directory(scratch / "elsewhere");
        fs::create_directory_symlink(scratch / "elsewhere", dest + "/" + c.link);

        std::vector<std::string> args{"extract", archive};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        args.insert(args.end(), {"-o", dest});
        const run_result r = run_cli(args, scratch);

        EXPECT_EQ(r.status, 1) << c.link;
        EXPECT_EQ(r.err, "tarnwick-cli: Could not write below " + dest + "/" + c.link +
                             ": it is a symbolic link\n");
        // The message alone would not do: a file could have been written through the link before
        // the run stopped.
        EXPECT_TRUE(fs::is_empty(scratch / "elsewhere")) << c.link;
    }
}

// Names are bytes from the archive: a terminal must never receive their control sequences
// (here one that would set the window title and one that clears the screen), in any output.
TEST(CliErrors, ControlCharactersInNamesArePrintedAsEscapes)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    // The archive's own name carries an escape sequence, a bell and U+009B, which some terminals
    // take as the start of a sequence by itself.
    recipe.name = u"evil\x1b]0;owned\x07\u009b";
    recipe.entry_points[0].root.files.push_back(
        {.name = "x\x1b[2J\x9b.txt", .content = sga_test::to_bytes("x")});
    // The slash makes this name one that extraction refuses, so it is printed again inside the
    // note about the refusal, a second place where it could get out raw.
    recipe.entry_points[0].root.files.push_back(
        {.name = "bad\x1b[2J/x", .content = sga_test::to_bytes("y")});
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result list = run_cli({"list", archive}, scratch);
    const run_result info = run_cli({"info", archive}, scratch);
    const run_result find = run_cli({"find", archive, "x"}, scratch);
    EXPECT_NE(find.out.find("data/x\\x1B[2J"), std::string::npos) << find.out;
    // Both streams of the three runs are searched for the escape byte itself. The separate checks
    // around it show that the names were printed in escaped form and not simply left out.
    for (const run_result* r : {&list, &info, &find})
        for (const std::string& text : {r->out, r->err})
            EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    // Windows-1252 0x9B is U+203A, not a control; the escapes name the bytes that were there.
    EXPECT_NE(list.out.find("data/x\\x1B[2J"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("refuses the name 'bad\\x1B[2J/x'"), std::string::npos) << list.out;
    EXPECT_NE(info.out.find("name: evil\\x1B]0;owned\\x07\\u009B"), std::string::npos) << info.out;
}

// A file's own name is chosen for the user, as the window's proposal is: an unusable one gets
// the same safe placeholder instead of stopping the extraction.
TEST(CliExtract, AFileWithAnUnusableNameGetsASafeOne)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    // The same name that stops a whole extraction in the hostile-name test. Here the user asked
    // for this one file, so it is written as two underscores.
    recipe.entry_points[0].root.files.push_back({.name = "..", .content = sga_test::to_bytes("dots")});
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result r = run_cli({"extract", archive, "data/..", "-o", scratch / "out"}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_tree(scratch / "out"), (disk_tree{{"__", "dots"}}));
}

// The extraction is held at its first progress line (its terminal's output is stopped, as
// Ctrl+S does), the archive file is emptied meanwhile, and the run goes on over tables that
// are gone: one error line naming the archive, status 1, nothing written.
TEST(CliExtract, AnArchiveTruncatedDuringTheRunIsReportedAsChanged)
{
    scratch_dir scratch;
    const std::string archive = write_archive(scratch, sga_test::build_archive(sample_archive(7)));
    const std::string dest = scratch / "out";

    // A pseudo-terminal, because the tool prints progress just to a terminal. O_NOCTTY keeps it
    // from becoming the controlling terminal of the test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Sent before the fork, so the output is already stopped when the tool starts and its first
    // progress line has to wait.
    ASSERT_EQ(::write(master, "\x13", 1), 1); // stop output

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(terminal, STDERR_FILENO);
        // Standard output goes nowhere, so what arrives at the master end is standard error alone.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::execl(TARNWICK_CLI, TARNWICK_CLI, "extract", archive.c_str(), "-o", dest.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(terminal);

    // Held once it sits in a write to standard error.
    bool held = false;
    // Up to 5 seconds in steps of 5 ms. The kernel's line for a blocked call starts with its
    // number and first argument; "1 0x2 " is a write to descriptor 2 on x86-64.
    for (int i = 0; i < 1000 && !held; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string syscall = read_file("/proc/" + std::to_string(child) + "/syscall");
        held = syscall.rfind("1 0x2 ", 0) == 0;
    }
    EXPECT_TRUE(held);
    // Done while the child is still held, before output is started again; the other way round the
    // extraction could be finished before the file is emptied.
    ASSERT_EQ(::truncate(archive.c_str(), 0), 0);
    ASSERT_EQ(::write(master, "\x11", 1), 1); // start output again

    std::string shown;
    char buffer[4096];
    ssize_t n;
    // The test closed its own copy of the terminal after the fork. When the child ends, no one has
    // it open, reading the master fails on Linux, and the loop stops.
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, static_cast<std::size_t>(n));
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // Separates a run that noticed the change and exited from one that was killed by a signal
    // while reading.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Searched for and not compared whole, because the progress line that was held back arrives in
    // the same stream.
    EXPECT_NE(shown.find("tarnwick-cli: The archive " + archive + " changed on disk while it was read"),
              std::string::npos)
        << shown;
    // Nothing was written into the destination the run made: it is gone again.
    EXPECT_FALSE(fs::exists(dest));
}

} // namespace

namespace {

} // namespace

TEST(CliTest, ProblemsInArchiveOrderThenASummaryAndTheExitStatus)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    // The fields are changed so that each file has one particular flaw: packed.bin a wrong
    // checksum, which is a problem, and deep.txt surplus bytes, which are worth a warning.
    sga_test::FileSpec& packed = recipe.entry_points[0].root.files[1];
    packed.packed = sga_test::encode(packed.content, sga_test::Storage::zlib);
    // A zlib stream ends with its checksum, so flipping one bit of the last byte leaves the
    // content to inflate properly and breaks nothing but the comparison.
    packed.packed->back() ^= 1; // the Adler-32
    sga_test::FileSpec& deep = recipe.entry_points[0].root.dirs[0].dirs[1].files[0];
    deep.packed = sga_test::encode(deep.content, sga_test::Storage::zlib);
    deep.packed->push_back(0);
    deep.packed->push_back(0);
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result whole = run_cli({"test", archive}, scratch);
    EXPECT_EQ(whole.status, 1);
    // Findings are the result of the command and go to standard output; standard error stays empty
    // even though the archive is damaged.
    EXPECT_EQ(whole.err, "");
    const std::vector<std::string> lines = lines_of(whole.out);
    ASSERT_EQ(lines.size(), 3u) << whole.out;
    EXPECT_EQ(lines[0], "data/packed.bin: the stream's Adler-32 does not match its content");
    EXPECT_EQ(lines[1], "data/art/deep/deep.txt: warning: 2 bytes follow the end of the stream");
    // The prefix "6 files, " is 9 characters long. The total of bytes after it is skipped, and the
    // comparison resumes at the colon that precedes the counts.
    EXPECT_EQ(lines[2].substr(0, 9), "6 files, ");
    EXPECT_EQ(lines[2].substr(lines[2].find(':')), ": 1 problem, 1 warning");
    // Any number of jobs, the option anywhere after the command: the same lines.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"test", "-j", "1", archive}, {"test", archive, "--jobs=3"}}) {
        // Compared with the first run as a whole, so the findings keep archive order even when
        // files are inflated in parallel.
        const run_result jobs = run_cli(args, scratch);
        EXPECT_EQ(jobs.status, 1) << jobs.err;
        EXPECT_EQ(jobs.out, whole.out);
    }
    EXPECT_EQ(run_cli({"test", "-j0", archive}, scratch).status, 2);

    // Warnings alone leave the archive sound.
    const run_result part = run_cli({"test", archive, "data/art"}, scratch);
    // Below data/art lies just the file with the surplus bytes. The warning is still printed, so
    // with the summary there are two lines, but the status is 0.
    EXPECT_EQ(part.status, 0);
    EXPECT_EQ(lines_of(part.out).size(), 2u);
    EXPECT_NE(part.out.find("tested: no problems found, 1 warning\n"), std::string::npos);

    // "Read me" and its line break are 8 bytes. With one file and no warning, the noun is singular
    // and no warning count is added.
    EXPECT_EQ(run_cli({"test", archive, "data/readme.txt"}, scratch).out,
              "1 file, 8 bytes tested: no problems found\n");
    // Two usage errors, for no path and for too many, beside a well-formed command whose path is
    // not in the archive, which gives 1.
    EXPECT_EQ(run_cli({"test"}, scratch).status, 2);
    EXPECT_EQ(run_cli({"test", archive, "data", "more"}, scratch).status, 2);
    EXPECT_EQ(run_cli({"test", archive, "nothing"}, scratch).status, 1);
}

// Version 10's Brotli entries, small, empty, kept as a buffer, and large enough to be streamed
// a window at a time, come out byte for byte on one thread and on several, printed alike, and
// pass the test; a cut stream and an unknown storage kind are refused by name, and the other
// entries are unaffected.
TEST(CliTest, Version10BrotliEntriesAreReadEverywhere)
{
    scratch_dir scratch;
    // 18 MiB of repeatable noise, which hardly compresses, so the stream is long as well as the
    // content. The multiplication wraps at 32 bits and the top byte is taken: from 7 the first
    // state is 3429651764 and the first byte 204.
    std::string noise(18u << 20, '\0');
    std::uint32_t x = 7;
    for (char& c : noise)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    using sga_test::Storage;
    const sga_test::byte_buffer text = pattern(30000, 5);
    const std::string text_string(text.begin(), text.end());
    sga_test::byte_buffer cut = sga_test::encode(text, Storage::brotli);
    // Half the stream is a proper beginning that simply stops, so decoding starts well and then
    // runs out of input.
    cut.resize(cut.size() / 2);
    sga_test::DirSpec data{.name = "data"};
    data.files = {{.name = "small.txt", .content = text, .storage = Storage::brotli},
                  {.name = "empty.txt", .content = {}, .storage = Storage::brotli},
                  {.name = "buffer.txt", .content = text, .storage = Storage::brotli,
                   .storage_kind = 4},
                  {.name = "large.bin", .content = sga_test::to_bytes(noise),
                   .storage = Storage::brotli}};
    sga_test::ArchiveSpec sound{.version = 10, .entry_points = {{"data", data}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(sound));

    disk_tree expected;
    for (const auto& [path, content] : expected_tree(data))
        expected["data/" + path] = content;
    expected["data/"] = "<dir>";
    // The same archive on one thread and on two, each into its own directory.
    for (const char* jobs : {"1", "2"}) {
        const std::string out = scratch / (std::string("out") + jobs);
        const run_result run = run_cli({"extract", "-j", jobs, archive, "-o", out}, scratch);
        ASSERT_EQ(run.status, 0) << run.err;
        // Compared inside EXPECT_TRUE so that a mismatch does not print 18 MiB of noise into the
        // test log; the large cat below does the same.
        EXPECT_TRUE(read_tree(out) == expected) << jobs;
    }
    EXPECT_TRUE(run_cli({"cat", archive, "data/large.bin"}, scratch).out == noise);
    EXPECT_EQ(run_cli({"cat", archive, "data/buffer.txt"}, scratch).out, text_string);
    const run_result tested = run_cli({"test", archive}, scratch);
    EXPECT_EQ(tested.status, 0) << tested.out;
    // A sound archive gives the summary line and nothing else.
    EXPECT_EQ(lines_of(tested.out).size(), 1u) << tested.out;
    const run_result listed = run_cli({"list", "-l", archive, "data/buffer.txt"}, scratch);
    EXPECT_NE(listed.out.find("\tBrotli\t0x"), std::string::npos) << listed.out;

    // The vector is replaced as a whole for the second archive: one good entry, one cut short and
    // one with an unknown kind. The cut entry still claims its full 30000 bytes.
    data.files = {{.name = "small.txt", .content = text, .storage = Storage::brotli},
                  {.name = "cut.txt", .content = text, .size = 30000, .packed = cut,
                   .storage_kind = 3},
                  {.name = "odd.txt", .content = text, .storage = Storage::brotli,
                   .storage_kind = 7}};
    sga_test::ArchiveSpec damaged{.version = 10, .entry_points = {{"data", data}}};
    // Takes the place of the first archive on disk, which is not used again.
    const std::string broken = write_archive(scratch, sga_test::build_archive(damaged));
    const std::string odd = "odd.txt uses storage kind 7, which this program cannot read";
    const run_result cat_cut = run_cli({"cat", broken, "data/cut.txt"}, scratch);
    EXPECT_EQ(cat_cut.status, 1);
    EXPECT_EQ(cat_cut.err, "tarnwick-cli: Could not fully decompress data of data/cut.txt\n");
    const run_result cat_odd = run_cli({"cat", broken, "data/odd.txt"}, scratch);
    EXPECT_EQ(cat_odd.status, 1);
    // An unknown kind is refused before any output. For the cut stream no such check is made,
    // since what was decoded before the break may already have been printed.
    EXPECT_EQ(cat_odd.out, "");
    EXPECT_EQ(cat_odd.err, "tarnwick-cli: " + odd + "\n");
    const std::string one = scratch / "one";
    EXPECT_EQ(run_cli({"extract", broken, "data/odd.txt", "-o", one}, scratch).err,
              "tarnwick-cli: " + odd + "\n");
    EXPECT_FALSE(fs::exists(fs::path(one) / "odd.txt"));
    // The good entry is read last to show that the two bad ones beside it do not make the archive
    // unusable.
    EXPECT_EQ(run_cli({"cat", broken, "data/small.txt"}, scratch).out, text_string);

    const run_result test_broken = run_cli({"test", broken}, scratch);
    EXPECT_EQ(test_broken.status, 1);
    const std::vector<std::string> lines = lines_of(test_broken.out);
    // One line for each bad entry and the summary; small.txt passes and is not mentioned.
    ASSERT_EQ(lines.size(), 3u) << test_broken.out;
    // 59 is the exact length of the text compared with; the rest of the line is left open. Text
    // and number have to be changed together.
    EXPECT_EQ(lines[0].substr(0, 59),
              "data/cut.txt: Could not fully decompress data: the stream i");
    EXPECT_EQ(lines[1], "data/odd.txt: " + odd);
}

TEST(CliTest, AVersion2ArchiveWithAFlippedStoredByteFailsItsChecksum)
{
    // The built archive is kept and altered twice below, with the file on disk rewritten each
    // time.
    scratch_dir scratch;
    sga_test::BuiltArchive built = sga_test::build_archive(sample_archive(2));
    const std::string clean = write_archive(scratch, built);
    const run_result sound = run_cli({"test", clean}, scratch);
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(lines_of(sound.out).size(), 1u) << sound.out;

    // info shows both stored digests as they are.
    const run_result info = run_cli({"info", clean}, scratch);
    EXPECT_NE(info.out.find("archive checksum (MD5): "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("data header checksum (MD5): "), std::string::npos);

    // Flips the lowest bit of the first data byte of readme.txt. Neither the recorded CRC-32 nor
    // the archive checksum is touched, so both now disagree with the data.
    built.bytes.at(built.file_data[built.file_index("readme.txt")]) ^= 0x01;
    const std::string flipped = scratch / "flipped.sga";
    sga_test::write_file(flipped, built);
    const run_result damaged = run_cli({"test", flipped}, scratch);
    EXPECT_EQ(damaged.status, 1);
    const std::vector<std::string> lines = lines_of(damaged.out);
    // Two findings and the summary: one from the file's own checksum and one from the checksum
    // over the whole archive, which is reported under the path of the archive.
    ASSERT_EQ(lines.size(), 3u) << damaged.out;
    const std::uint32_t crc = built.file_crcs[built.file_index("readme.txt")];
    const std::string crc_line = "data/readme.txt: CRC-32 does not match: stored 0x";
    EXPECT_EQ(lines[0].substr(0, crc_line.size()), crc_line);
    // Eight hexadecimal digits and the terminator. The value the tool calls stored must be the
    // recorded one, not the one it computed from the changed data.
    char stored[9];
    std::snprintf(stored, sizeof stored, "%08x", static_cast<unsigned>(crc));
    EXPECT_EQ(lines[0].substr(crc_line.size(), 8), stored);
    EXPECT_EQ(lines[1], flipped + ": the archive checksum (MD5 in header bytes 12-27, over the "
                                  "data header and all data) does not match");
    EXPECT_NE(lines[2].find(": 2 problems"), std::string::npos);

    // Digests made anew over the changed byte, as some tools do: the file's CRC-32 still tells.
    sga_test::sign_version2(built);
    sga_test::write_file(flipped, built);
    const run_result resigned = run_cli({"test", flipped}, scratch);
    EXPECT_EQ(resigned.status, 1);
    // With the digests renewed the archive's line is gone, and the file's line is the same as
    // before.
    ASSERT_EQ(lines_of(resigned.out).size(), 2u) << resigned.out;
    EXPECT_EQ(lines_of(resigned.out)[0], lines[0]);

    // Version 7 shows no such lines; the word checksum must not occur in its output at all.
    EXPECT_EQ(run_cli({"info", write_archive(scratch, sga_test::build_archive(sample_archive(7)))},
                      scratch)
                  .out.find("checksum"),
              std::string::npos);
}

namespace {

// What a record claims never decides how much memory a run takes: a 100-byte stream claiming
// 4 GiB fails as soon as the stream ends, a few hundred kilobytes that really inflate to
// 256 MiB are written as they inflate, and a stream longer than its entry is cut at its size.
// The bound is generous; before, each of these held the whole claim or content in memory.
TEST(CliMemory, ClaimedSizesNeverDriveMemory)
{
    scratch_dir scratch;
    // The same stream of zeros serves two entries: one that claims its true length of 256 MiB and
    // one that claims 160 MiB and is therefore cut.
    const std::uint64_t real = 256ull << 20;
    const std::uint32_t cut = 160u << 20;
    const sga_test::byte_buffer bomb = sga_test::zeros_stream(real);
    // Stops the test if the stream is 1 MiB or more; the point is a small archive that unpacks to
    // something large.
    ASSERT_LT(bomb.size(), 1u << 20);
    const sga_test::byte_buffer tiny = sga_test::encode(pattern(100), sga_test::Storage::zlib);
    sga_test::ArchiveSpec recipe{
        .version = 7,
        .entry_points = {{"data", sga_test::DirSpec{.files = {
            {.name = "claim.bin", .size = 0xFFFFFFFFu, .packed = tiny},
            {.name = "bomb.bin", .size = static_cast<std::uint32_t>(real), .packed = bomb},
            {.name = "long.bin", .size = cut, .packed = bomb},
        }}}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    // 128 MiB in KiB. It lies below both the 160 MiB and the 256 MiB entry, so a run that held
    // either of them whole in memory would exceed it.
    constexpr long bound_kib = 128 << 10;

    const std::string failure = "tarnwick-cli: Could not fully decompress data of data/claim.bin\n";
    const measured_run claim_cat = run_cli_measured({"cat", archive, "data/claim.bin"}, scratch);
    EXPECT_EQ(claim_cat.status, 1);
    EXPECT_EQ(claim_cat.err, failure);
    EXPECT_LT(claim_cat.peak_kib, bound_kib);
    const measured_run claim_extract =
        run_cli_measured({"extract", archive, "data/claim.bin", "-o", scratch / "claim"}, scratch);
    EXPECT_EQ(claim_extract.status, 1);
    EXPECT_EQ(claim_extract.err, failure);
    EXPECT_LT(claim_extract.peak_kib, bound_kib);
    // Either outcome is accepted, no directory or an empty one; what must not remain is a partial
    // file.
    EXPECT_TRUE(!fs::exists(scratch / "claim") || fs::is_empty(scratch / "claim"));

    const measured_run bomb_cat = run_cli_measured({"cat", archive, "data/bomb.bin"}, scratch);
    EXPECT_EQ(bomb_cat.status, 0) << bomb_cat.err;
    // Size and content together stand in for a comparison with 256 MiB of expected output: the
    // right number of bytes, and each of them zero.
    EXPECT_EQ(bomb_cat.out_bytes, real);
    EXPECT_TRUE(bomb_cat.out_all_zero);
    EXPECT_LT(bomb_cat.peak_kib, bound_kib);

    const measured_run long_cat = run_cli_measured({"cat", archive, "data/long.bin"}, scratch);
    EXPECT_EQ(long_cat.status, 0) << long_cat.err;
    // The output stops at the recorded size although the stream goes on, and the run counts as a
    // success.
    EXPECT_EQ(long_cat.out_bytes, cut);
    EXPECT_LT(long_cat.peak_kib, bound_kib);
    const measured_run long_extract =
        run_cli_measured({"extract", archive, "data/long.bin", "-o", scratch / "long"}, scratch);
    EXPECT_EQ(long_extract.status, 0) << long_extract.err;
    EXPECT_EQ(fs::file_size(scratch / "long/long.bin"), cut);
    EXPECT_LT(long_extract.peak_kib, bound_kib);
}

// Names read the same whatever locale the tool runs in: UTF-8 as UTF-8, other bytes as
// Windows-1252, and a UTF-8 PATH finds its file.
TEST(CliNames, ReadTheSameInEveryLocale)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe{
        .version = 7,
        .entry_points = {{"data", sga_test::DirSpec{.files = {
            {.name = "caf\xC3\xA9 \xC3\xBC.txt", .content = sga_test::to_bytes("utf-8")},
            {.name = "old \xE9t\xE9.txt", .content = sga_test::to_bytes("1252")},
            // Above U+10FFFF: not UTF-8, so Windows-1252, and no longer one name with the next.
            {.name = "\xF4\x90\x80\x80.txt", .content = sga_test::to_bytes("first")},
            {.name = "\xF4\x90\x80\x81.txt", .content = sga_test::to_bytes("second")},
        }}}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    // The last two names are the invalid ones. Read as Windows-1252, F4 is an accented o, 80 is
    // the euro sign, and 90 and 81 become control characters, which a listing shows as escapes.
    // The final byte keeps the two names distinct.
    const std::string listed = "data/caf\xC3\xA9 \xC3\xBC.txt\n"
                               "data/old \xC3\xA9t\xC3\xA9.txt\n"
                               "data/\xC3\xB4\\u0090\xE2\x82\xAC\xE2\x82\xAC.txt\n"
                               "data/\xC3\xB4\\u0090\xE2\x82\xAC\\u0081.txt\n";
    // C knows no UTF-8, so a tool that converted names through the locale would give different
    // results in the two rounds.
    for (const std::string locale : {"C", "C.UTF-8"}) {
        const run_result list = run_cli({"list", archive}, scratch, locale);
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, listed) << locale;
        const run_result cat = run_cli({"cat", archive, "data/caf\xC3\xA9 \xC3\xBC.txt"}, scratch,
                                       locale);
        EXPECT_EQ(cat.status, 0) << locale << ": " << cat.err;
        EXPECT_EQ(cat.out, "utf-8");
        // The file is asked for by the UTF-8 form the listing printed, not by the byte the archive
        // stores.
        EXPECT_EQ(run_cli({"cat", archive, "data/old \xC3\xA9t\xC3\xA9.txt"}, scratch, locale).out,
                  "1252");

        // Side by side, every file keeps its own name and content.
        const std::string dest = scratch / ("side-" + locale);
        const run_result side = run_cli({"extract", archive, "data/*", "-o", dest}, scratch, locale);
        EXPECT_EQ(side.status, 0) << side.err;
        // On disk the control characters are really in the names, as the UTF-8 bytes C2 90 and C2
        // 81; the escapes belong to printing alone.
        EXPECT_EQ(read_tree(dest), (disk_tree{{"caf\xC3\xA9 \xC3\xBC.txt", "utf-8"},
                                              {"old \xC3\xA9t\xC3\xA9.txt", "1252"},
                                              {"\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC.txt", "first"},
                                              {"\xC3\xB4\xC2\x90\xE2\x82\xAC\xC2\x81.txt", "second"}}))
            << locale;
    }
}

// Characters that turn text around or break its line are escaped like control characters:
// a name could otherwise make a listing read as another file's.
TEST(CliNames, BidirectionalControlsAndSeparatorsArePrintedAsEscapes)
{
    scratch_dir scratch;
    // The pairs are the first and last characters of the two groups of direction controls, U+202A
    // to U+202E and U+2066 to U+2069, then the line and paragraph separators.
    const std::pair<const char*, const char*> cases[] = {
        {"\xE2\x80\xAA", "\\u202A"}, {"\xE2\x80\xAE", "\\u202E"}, {"\xE2\x81\xA6", "\\u2066"},
        {"\xE2\x81\xA9", "\\u2069"}, {"\xE2\x80\xA8", "\\u2028"}, {"\xE2\x80\xA9", "\\u2029"},
    };
    sga_test::DirSpec root;
    std::string expected;
    // One file for each character, all in one archive, with the expected listing gathered in the
    // same order.
    for (const auto& [utf8, escape] : cases) {
        root.files.push_back({.name = std::string("a") + utf8 + "txt.exe",
                              .content = sga_test::to_bytes("x")});
        expected += std::string("data/a") + escape + "txt.exe\n";
    }
    // Characters beside them are left alone.
    root.files.push_back({.name = "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                          .content = sga_test::to_bytes("x")});
    // U+2027, U+202F, U+2065 and U+206A lie just outside the escaped ranges. They catch a range
    // that reaches one character too far.
    expected += "data/\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\n";
    const std::string archive = write_archive(
        scratch, sga_test::build_archive({.version = 7, .entry_points = {{"data", root}}}));
    const run_result list = run_cli({"list", archive}, scratch);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, expected);
}

} // namespace

namespace {

// Kept as a recipe of its own because the folder tests use it twice: for the archive on disk and
// to build the same archive again for its checksums and sizes.
sga_test::ArchiveSpec base_spec()
{
    return {7, 0, {{"data", {"", {text_file("readme.txt", "base")},
                             {{"art", {text_file("red.txt", "red")}}}}}}};
}

// A game's folder: two archives that both hold data/readme.txt (spelt differently), one
// below a sub-folder, and one that cannot be opened.
std::string make_folder(const scratch_dir& scratch)
{
    // patch/fix.SGA comes after base.sga and so provides the shared path. Its extension, entry
    // point and file name are spelt in other cases, so finding the archive and matching the paths
    // both have to ignore case.
    const std::string folder = scratch / "game";
    fs::create_directories(folder + "/patch");
    sga_test::write_file(folder + "/base.sga", sga_test::build_archive(base_spec()));
    sga_test::write_file(
        folder + "/patch/fix.SGA",
        sga_test::build_archive({10, 0, {{"Data", {"", {text_file("README.TXT", "fixed"),
                                                        text_file("new.txt", "new")}}}}}));
    // Fourteen bytes of text under an archive's extension: the scan picks the file up, and opening
    // it then fails.
    sga_test::write_file(folder + "/damaged.sga", sga_test::to_bytes("not an archive"));
    return folder;
}

} // namespace

TEST(CliFolder, EveryCommandTakesAFolderInPlaceOfAnArchive)
{
    scratch_dir scratch;
    const std::string folder = make_folder(scratch);
    const std::string damaged = "tarnwick-cli: damaged.sga: ";

    // Each path once, from the archive that provides it; the archive that could not be opened
    // might have held a newer copy of any, so the listing is told as incomplete.
    const run_result list = run_cli({"list", folder}, scratch);
    EXPECT_EQ(list.status, 1) << list.err;
    // The merged path takes its directory spelling from base.sga and its file name from the
    // archive that provides the file, hence data/README.TXT. The older readme.txt does not appear.
    EXPECT_EQ(list.out, "data/README.TXT\ndata/new.txt\ndata/art/red.txt\n");
    EXPECT_EQ(list.err.rfind(damaged, 0), 0u) << list.err;
    // One line break means the unreadable archive is reported once, not once for each path it
    // might have held.
    EXPECT_EQ(std::count(list.err.begin(), list.err.end(), '\n'), 1);
    const run_result long_list = run_cli({"list", "-l", folder, "data/art"}, scratch);
    // What the file's own archive keeps of it, as for one archive.
    const sga_test::BuiltArchive base = sga_test::build_archive(base_spec());
    // Building the same recipe again gives the checksum that base.sga holds, so no value has to be
    // written down here.
    char red_crc[16];
    std::snprintf(red_crc, sizeof red_crc, "0x%08x",
                  static_cast<unsigned>(base.file_crcs[base.file_index("art\\red.txt")]));
    // As in the listing of one archive, with one more column before the path: the archive that
    // provides the file.
    EXPECT_EQ(long_list.out, "3\t" +
                                 std::to_string(sga_test::encode(sga_test::to_bytes("red"),
                                                                 sga_test::Storage::zlib)
                                                    .size()) +
                                 "\t-\tzlib\t" + std::string(red_crc) +
                                 "\t1\tbase.sga\tdata/art/red.txt\n");

    // Every occurrence, each with its archive.
    const run_result find = run_cli({"find", folder, "readme"}, scratch);
    // find shows both copies, each as its own archive spells it, where list showed the winning
    // one. The status is 1 because of the damaged archive, although something was found.
    EXPECT_EQ(find.status, 1) << find.err;
    EXPECT_EQ(find.out, "data/readme.txt\tbase.sga\nData/README.TXT\tpatch/fix.SGA\n");
    EXPECT_EQ(run_cli({"find", folder, "zzz"}, scratch).status, 1);

    // No content is taken from a folder that might hold a newer copy than the one at hand.
    const run_result refused_cat = run_cli({"cat", folder, "data/README.TXT"}, scratch);
    // The file exists in a readable archive and is still refused, with no output. Extraction
    // follows the same rule and does not even make its destination.
    EXPECT_EQ(refused_cat.status, 1);
    EXPECT_EQ(refused_cat.out, "");
    EXPECT_NE(refused_cat.err.find("Not every archive in " + folder + " could be read"),
              std::string::npos)
        << refused_cat.err;
    EXPECT_EQ(run_cli({"extract", folder, "-o", scratch / "refused"}, scratch).status, 1);
    EXPECT_FALSE(fs::exists(scratch / "refused"));

    // info and test go over every archive, each line naming it.
    const run_result info = run_cli({"info", folder}, scratch);
    EXPECT_EQ(info.status, 1) << "an archive could not be opened";
    EXPECT_NE(info.out.find("base.sga: version: 7.0\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("patch/fix.SGA: version: 10.0\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("patch/fix.SGA: entry point \"Data\": 0 directories, 2 files\n"),
              std::string::npos)
        << info.out;
    // Each line has to name one of the two readable archives, so the output can be split by
    // archive again; the damaged one appears on standard error.
    for (const std::string& line : lines_of(info.out))
        EXPECT_TRUE(line.rfind("base.sga: ", 0) == 0 || line.rfind("patch/fix.SGA: ", 0) == 0)
            << line;

    // An archive that could not be opened is a problem the test found, with its reason.
    const run_result test = run_cli({"test", folder}, scratch);
    EXPECT_EQ(test.status, 1) << "an archive could not be opened";
    EXPECT_EQ(test.err.rfind(damaged, 0), 0u) << "reported as every command reports it";
    const std::vector<std::string> lines = lines_of(test.out);
    // The archive that could not be opened comes first, then one summary for each of the others,
    // in their order in the folder.
    ASSERT_EQ(lines.size(), 3u) << test.out;
    EXPECT_EQ(lines[0], "damaged.sga: the archive could not be opened: File is not an SGA archive");
    EXPECT_EQ(lines[1].rfind("base.sga: 2 files, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("patch/fix.SGA: 2 files, ", 0), 0u) << lines[2];

    // With the damaged archive gone the same commands succeed, which shows that it alone caused
    // the failures above.
    fs::remove(folder + "/damaged.sga");
    EXPECT_EQ(run_cli({"list", folder}, scratch).status, 0);
    EXPECT_EQ(run_cli({"info", folder}, scratch).status, 0);
    // Paths ignore ASCII case, as the merged view does: either spelling is the provider's file.
    const run_result cat = run_cli({"cat", folder, "data/readme.txt"}, scratch);
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out, "fixed");
    EXPECT_EQ(run_cli({"cat", folder, "data/README.TXT"}, scratch).out, "fixed");

    const std::string out = scratch / "out";
    const run_result extract = run_cli({"extract", folder, "-o", out}, scratch);
    EXPECT_EQ(extract.status, 0) << extract.err;
    // The extracted tree is the merged view: art from base.sga, the other two from the patch, and
    // one data directory although the archives spell it differently.
    EXPECT_EQ(read_tree(out), (disk_tree{{"data/", "<dir>"},
                                         {"data/README.TXT", "fixed"},
                                         {"data/new.txt", "new"},
                                         {"data/art/", "<dir>"},
                                         {"data/art/red.txt", "red"}}));
    const std::string few = scratch / "few";
    // A lone pattern flattens here too, and the file it writes is the provider's copy under the
    // provider's spelling.
    EXPECT_EQ(run_cli({"extract", folder, "*.txt", "-o", few}, scratch).status, 0);
    EXPECT_EQ(read_file(few + "/README.TXT"), "fixed");

    // data/art exists in base.sga alone, so that is the one archive with a summary.
    const run_result sound = run_cli({"test", folder, "data/art"}, scratch);
    EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
    EXPECT_EQ(sound.out.rfind("base.sga: 1 file, ", 0), 0u) << sound.out;
    // The directory of extracted files holds no archive, and listing it fails instead of giving an
    // empty list.
    EXPECT_EQ(run_cli({"list", scratch / "out"}, scratch).status, 1) << "a folder without archives";
}

// No archive of a folder may be replaced by a file extracted from the folder, whichever archive
// the file comes from.
TEST(CliFolder, NeverWritesOverAnArchiveOfTheFolder)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directories(folder);
    // The bytes are kept so that the file can be compared afterwards with exactly what was
    // written.
    const sga_test::byte_buffer target =
        sga_test::build_archive({7, 0, {{"data", {"", {text_file("readme.txt", "base")}}}}}).bytes;
    sga_test::write_file(folder + "/target.sga", target);
    // A second archive carries a file with the very name of the first. Extracted into the folder
    // itself, x/target.sga would land on target.sga.
    sga_test::write_file(
        folder + "/patch.sga",
        sga_test::build_archive({7, 0, {{"x", {"", {text_file("target.sga", "oops")}}}}}));

    const run_result extract = run_cli({"extract", folder, "x/target.sga", "-o", folder}, scratch);
    EXPECT_EQ(extract.status, 1);
    EXPECT_NE(extract.err.find("it is the archive being read"), std::string::npos) << extract.err;
    EXPECT_EQ(read_file(folder + "/target.sga"),
              std::string(target.begin(), target.end()));
}

namespace {

// The parser accepts one document and nothing after it; a stray line or a second document throws
// and fails the test.
nlohmann::ordered_json parsed(const run_result& r)
{
    return nlohmann::ordered_json::parse(r.out);
}

} // namespace

// list --json is list -l as one document: the same files in the same order with the same facts,
// null where -l says "-".
TEST_P(CliVersions, ListJsonHoldsWhatTheLongListingSays)
{
    scratch_dir scratch;
    const std::string archive =
        write_archive(scratch, sga_test::build_archive(sample_archive(GetParam())));
    const run_result text = run_cli({"list", "-l", archive}, scratch);
    const run_result json = run_cli({"list", archive, "--json"}, scratch);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::ordered_json document = parsed(json);
    const std::vector<std::string> lines = lines_of(text.out);
    // The loop below walks both by one index, so unequal lengths have to stop the test here.
    ASSERT_EQ(document.at("files").size(), lines.size()) << json.out;
    // Turns a JSON value into the text of a column: null becomes a dash, a string goes without its
    // quotes, and a number is written in digits.
    const auto field = [](const nlohmann::ordered_json& value) {
        return value.is_null() ? std::string("-")
                               : value.is_string() ? value.get<std::string>() : value.dump();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::ordered_json& file = document["files"][i];
        // The long listing puts encryption into the storage column, while the document has a field
        // of its own for it; the two are joined again for the comparison.
        const std::string storage =
            field(file["storage"]) + (file["encrypted"].get<bool>() ? "+encrypted" : "");
        EXPECT_EQ(field(file["size"]) + "\t" + field(file["packed_size"]) + "\t" +
                      field(file["time"]) + "\t" + storage + "\t" + field(file["crc32"]) + "\t" +
                      field(file["verification"]) + "\t" + field(file["path"]),
                  lines[i]);
        EXPECT_TRUE(file["extractable"].get<bool>());
        EXPECT_FALSE(file.contains("archive")) << "one archive: no archive named per file";
    }
}

// find, info and test answer in one document each; names that would act on a terminal come out
// as escapes and read back as they were.
TEST(CliJson, FindInfoAndTestAreOneDocumentEach)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    recipe.name = u"Caf\u00e9";
    // The name holds an escape byte and the Windows-1252 byte for an accented e, so the output has
    // both a control character and a letter outside ASCII to deal with.
    recipe.entry_points[0].root.files.push_back(
        {.name = "x\x1b[2J\xE9.txt", .content = sga_test::to_bytes("x")});
    // Taken after the file above was appended: adding to the vector may move its elements, and an
    // earlier reference would then be left dangling.
    sga_test::FileSpec& packed = recipe.entry_points[0].root.files[1];
    packed.packed = sga_test::encode(packed.content, sga_test::Storage::zlib);
    packed.packed->back() ^= 1;
    sga_test::FileSpec& deep = recipe.entry_points[0].root.dirs[0].dirs[1].files[0];
    deep.packed = sga_test::encode(deep.content, sga_test::Storage::zlib);
    // One surplus byte after the stream gives the warning expected as the second finding.
    deep.packed->push_back(0);
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));

    const run_result find = run_cli({"find", "--json", archive, "*.txt"}, scratch);
    ASSERT_EQ(find.status, 0) << find.err;
    // Accented letters have to be written as escapes too, so the text survives any terminal or
    // encoding. Parsing it gives the original characters back, which the paths below confirm.
    for (const char c : find.out)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "only printable ASCII: " << find.out;
    const nlohmann::ordered_json found = parsed(find);
    EXPECT_EQ(found["pattern"], "*.txt");
    std::vector<std::string> paths;
    for (const auto& file : found["files"])
        paths.push_back(file["path"].get<std::string>());
    // The added file comes last among the root files and so before those in art. packed.bin and
    // logo.ucs do not match the pattern.
    EXPECT_EQ(paths, (std::vector<std::string>{"data/readme.txt", "data/caf\xC3\xA9.txt",
                                               "data/x\x1b[2J\xC3\xA9.txt", "data/art/notes.txt",
                                               "data/art/deep/deep.txt"}));
    EXPECT_EQ(found["files"][0]["size"], 8);
    EXPECT_EQ(found["files"][0]["storage"], "stored");
    EXPECT_EQ(run_cli({"find", "--json", archive, "zzz"}, scratch).status, 1);
    // Finding nothing still yields a complete document with an empty list, beside the exit status
    // 1.
    EXPECT_EQ(parsed(run_cli({"find", "--json", archive, "zzz"}, scratch))["files"].size(), 0u);

    const run_result info = run_cli({"info", archive, "--json"}, scratch);
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::ordered_json facts = parsed(info);
    EXPECT_EQ(facts["version"], 7);
    EXPECT_EQ(facts["name"], "Caf\xC3\xA9");
    // Six files of the sample and the one added above.
    EXPECT_EQ(facts["file_count"], 7);
    EXPECT_EQ(facts["entry_points"][0]["name"], "data");
    EXPECT_EQ(facts["entry_points"][0]["directories"], 3);
    EXPECT_EQ(facts["entry_points"][0]["files"], 7);

    // Every finding with its path and kind; the exit status as without --json.
    const run_result test = run_cli({"test", archive, "--json"}, scratch);
    EXPECT_EQ(test.status, 1);
    const nlohmann::ordered_json report = parsed(test);
    EXPECT_FALSE(report["sound"].get<bool>());
    EXPECT_EQ(report["files"], 7);
    ASSERT_EQ(report["findings"].size(), 2u) << test.out;
    EXPECT_EQ(report["findings"][0]["path"], "data/packed.bin");
    EXPECT_EQ(report["findings"][0]["kind"], "damage");
    EXPECT_EQ(report["findings"][0]["problem"], "the stream's Adler-32 does not match its content");
    EXPECT_EQ(report["findings"][1]["path"], "data/art/deep/deep.txt");
    EXPECT_EQ(report["findings"][1]["kind"], "warning");
    // The summary is the same sentence the plain output ends with. Its byte total is taken from
    // the report itself, so this checks that the two agree.
    EXPECT_EQ(report["summary"], "7 files, " + std::to_string(report["bytes"].get<std::uint64_t>()) +
                                     " bytes tested: 1 problem, 1 warning");
    EXPECT_EQ(run_cli({"test", archive, "data/art", "--json"}, scratch).status, 0);
    // cat prints content and has no document form, so the option is a usage error there.
    EXPECT_EQ(run_cli({"cat", "--json", archive, "data/readme.txt"}, scratch).status, 2);
}

// Over a folder each file names its archive, and the test names what it could not open.
TEST(CliJson, AFolderNamesEachFilesArchive)
{
    scratch_dir scratch;
    const std::string folder = make_folder(scratch);

    const nlohmann::ordered_json listed = parsed(run_cli({"list", "--json", folder}, scratch));
    // The merged view again: README.TXT and new.txt from the patch, then art/red.txt from base.sga
    // at index 2.
    ASSERT_EQ(listed["files"].size(), 3u);
    EXPECT_EQ(listed["files"][0]["path"], "data/README.TXT");
    EXPECT_EQ(listed["files"][0]["archive"], "patch/fix.SGA");
    EXPECT_EQ(listed["files"][0]["time"], nullptr) << "version 10 keeps no time";
    EXPECT_EQ(listed["files"][2]["archive"], "base.sga");

    const nlohmann::ordered_json found = parsed(run_cli({"find", "--json", folder, "readme"}, scratch));
    ASSERT_EQ(found["files"].size(), 2u);
    EXPECT_EQ(found["files"][0]["archive"], "base.sga");
    // The sizes tell the copies apart: "base" has 4 bytes and "fixed" has 5.
    EXPECT_EQ(found["files"][0]["size"], 4);
    EXPECT_EQ(found["files"][1]["archive"], "patch/fix.SGA");
    EXPECT_EQ(found["files"][1]["size"], 5);

    const run_result info = run_cli({"info", "--json", folder}, scratch);
    const nlohmann::ordered_json facts = parsed(info);
    // Archives that were read and those that could not be opened are in separate lists, so
    // damaged.sga takes no place among the first.
    ASSERT_EQ(facts["archives"].size(), 2u);
    EXPECT_EQ(facts["archives"][1]["archive"], "patch/fix.SGA");
    EXPECT_EQ(facts["archives"][1]["version"], 10);
    EXPECT_EQ(facts["unopened"][0]["archive"], "damaged.sga");

    const run_result test = run_cli({"test", "--json", folder}, scratch);
    EXPECT_EQ(test.status, 1);
    const nlohmann::ordered_json report = parsed(test);
    EXPECT_FALSE(report["sound"].get<bool>());
    ASSERT_EQ(report["findings"].size(), 1u);
    // For an archive that could not be opened the path of the finding is the archive itself, as no
    // file inside it can be named.
    EXPECT_EQ(report["findings"][0]["path"], "damaged.sga");
    EXPECT_EQ(report["findings"][0]["kind"], "damage");
    ASSERT_EQ(report["archives"].size(), 2u);
    EXPECT_EQ(report["archives"][0]["archive"], "base.sga");
    // The verdict is given for each archive too: base.sga is sound although the report as a whole
    // is not.
    EXPECT_TRUE(report["archives"][0]["sound"].get<bool>());
}

// With two entry points list and find give the paths in one order: each entry point whole
// before the next.
TEST(CliList, ListAndFindAgreeInOrderOverSeveralEntryPoints)
{
    scratch_dir scratch;
    sga_test::ArchiveSpec recipe = sample_archive(7);
    // Put in front of data, with a sub-directory of its own. If the levels of both entry points
    // were mixed, data/readme.txt would come before attrib/sub/below.txt.
    recipe.entry_points.insert(
        recipe.entry_points.begin(),
        {.name = "attrib",
         .root = {.files = {text_file("top.txt", "t")},
                  .dirs = {{.name = "sub", .files = {text_file("below.txt", "b")}}}}});
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const run_result list = run_cli({"list", archive}, scratch);
    const run_result find = run_cli({"find", archive, "*"}, scratch);
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, find.out);
    EXPECT_EQ(list.out.rfind("attrib/top.txt\nattrib/sub/below.txt\ndata/readme.txt\n", 0), 0u)
        << list.out;
}

namespace {

// Runs of blanks as one space: the README aligns tab-separated fields with spaces.
std::string collapsed(const std::string& line)
{
    std::string out;
    for (const char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(blank ? ' ' : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

// The README's examples on the sample are what the tools print, its usage is the tool's, and
// the start script builds every program the README then runs.
TEST(CliReadme, ExamplesOnTheSampleHold)
{
    const std::string source = TARNWICK_SOURCE_DIR;
    const std::vector<std::string> readme = lines_of(read_file(source + "/README.md"));
    ASSERT_FALSE(readme.empty());
    scratch_dir scratch;
    const std::string prompt = "    $ build/cli/tarnwick-cli ";
    std::size_t checked = 0;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        const std::string& line = readme[i];
        // Only what reads the sample and writes nothing.
        if (line.rfind(prompt, 0) != 0 || line.find("samples/sample.sga") == std::string::npos ||
            line.find(" extract ") != std::string::npos || line.find('|') != std::string::npos)
            continue;
        // The examples name the sample relative to the source directory, so the shell goes there
        // first. The prompt's path to the program is replaced by that of the tool under test.
        const std::string command = "cd " + quoted(source) + " && " + quoted(TARNWICK_CLI) + " " +
                                    line.substr(prompt.size()) + " 2>/dev/null";
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << line;
        const std::vector<std::string> actual = lines_of(out);
        std::size_t at = 0;
        // The expected lines are the indented ones that follow, up to the next prompt, the end of
        // the block or a line of three dots. An example may therefore show just the beginning of
        // the output, but no line the tool does not print.
        for (std::size_t j = i + 1; j < readme.size() && readme[j].rfind("    ", 0) == 0 &&
                                    readme[j].rfind("    $ ", 0) != 0 && readme[j] != "    ...";
             ++j, ++at) {
            ASSERT_LT(at, actual.size()) << line << "\n" << out;
            EXPECT_EQ(collapsed(actual[at]), collapsed(readme[j].substr(4))) << line;
        }
        ++checked;
    }
    // Were the prompt or the sample's path changed in the README, no example would match and the
    // loop would pass without testing anything; this floor prevents that.
    EXPECT_GE(checked, 4u);

    // The usage block is the start of --help.
    const std::vector<std::string> help = lines_of(run_cli({"--help"}, scratch).out);
    // The first 7 characters, "usage: ", are cut off and put back behind the four spaces that
    // indent a block in the README.
    const auto usage = std::find(readme.begin(), readme.end(), "    usage: " + help[0].substr(7));
    ASSERT_NE(usage, readme.end()) << help[0];
    // Compares line by line up to the first usage line that begins with a double-dash option,
    // which the README need not repeat.
    for (std::size_t k = 1; k < help.size() && help[k].rfind("       tarnwick-cli --", 0) != 0;
         ++k)
        EXPECT_EQ(*(usage + static_cast<std::ptrdiff_t>(k)), "    " + help[k]);

    // Every program the README runs from build/ is built by the start script.
    const std::string run_script = read_file(source + "/scripts/run.sh");
    for (const char* program : {"build/cli/tarnwick-cli", "build/tools/tarnwick_make_sample",
                                "build/app/tarnwick"}) {
        const std::string text = read_file(source + "/README.md");
        ASSERT_NE(text.find(program), std::string::npos) << program;
        // The script names its targets without a directory, so the part after the last slash is
        // looked for.
        const std::string target = std::string(program).substr(std::string(program).rfind('/') + 1);
        EXPECT_NE(run_script.find(" " + target), std::string::npos) << target;
    }
}

TEST(CliGrep, LinesInArchiveOrderWithTheirOptionsAndExitStatus)
{
    scratch_dir scratch;
    // The lengths are given because the text contains zero bytes, at which a plain literal would
    // end: two bytes of byte order mark and five UTF-16 characters, 10 bytes, for "wide" and its
    // line break.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("w\0i\0d\0e\0\n\0", 10);
    const std::string archive = write_archive(
        scratch,
        sga_test::build_archive(
            {7,
             0,
             {{"data",
               {"",
                {text_file("notes.txt", "first\nthe Needle here\r\nnone\nneedle\tand a tab\n"),
                 text_file("latin.txt", "caf\xE9 needle\n"),
                 text_file("wide.txt", utf16),
                 text_file("model.bin", std::string("\0\0needle\0", 9))},
                {{"sub", {text_file("deep.txt", "no match\nneedle \x1B[31m red\n")}}}}}}}));

    const run_result all = run_cli({"grep", archive, "needle"}, scratch);
    EXPECT_EQ(all.status, 0) << all.err;
    // The second line of notes.txt is missing because its N is a capital. A tab is printed as it
    // is and an escape byte as text, and a file with zero bytes is reported as matching without
    // its content being shown.
    EXPECT_EQ(all.out, "data/notes.txt:4:needle\tand a tab\n"
                       "data/latin.txt:1:caf\xC3\xA9 needle\n"
                       "data/model.bin: binary file matches\n"
                       "data/sub/deep.txt:2:needle \\x1B[31m red\n");
    EXPECT_EQ(all.err, "");
    // The same on one job and on many, wherever the options stand.
    EXPECT_EQ(run_cli({"grep", "-j", "1", archive, "needle"}, scratch).out, all.out);
    EXPECT_EQ(run_cli({"grep", archive, "needle", "--jobs=8"}, scratch).out, all.out);

    // The pattern after the text limits the files, which drops model.bin. The line that ends in a
    // carriage return and a line feed is printed without the carriage return.
    const run_result ignoring = run_cli({"grep", "-i", archive, "NEEDLE", "*.txt"}, scratch);
    EXPECT_EQ(ignoring.out, "data/notes.txt:2:the Needle here\n"
                            "data/notes.txt:4:needle\tand a tab\n"
                            "data/latin.txt:1:caf\xC3\xA9 needle\n"
                            "data/sub/deep.txt:2:needle \\x1B[31m red\n");
    const run_result paths = run_cli({"grep", "-l", "-i", archive, "needle"}, scratch);
    EXPECT_EQ(paths.out, "data/notes.txt\ndata/latin.txt\ndata/model.bin\ndata/sub/deep.txt\n");
    // The search sees decoded text: "wide" is found in the UTF-16 file, and below it an accented e
    // typed as UTF-8 finds the single byte E9.
    EXPECT_EQ(run_cli({"grep", archive, "wide", "wide.txt"}, scratch).out,
              "data/wide.txt:1:wide\n");
    EXPECT_EQ(run_cli({"grep", archive, "caf\xC3\xA9", "sub/*", "latin.txt"}, scratch).out,
              "data/latin.txt:1:caf\xC3\xA9 needle\n");

    const run_result none = run_cli({"grep", archive, "absent"}, scratch);
    // No match is silent with status 1. A file pattern that matches nothing has the same status
    // but says so, since it is more likely a mistake.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out + none.err, "");
    const run_result no_file = run_cli({"grep", archive, "needle", "*.none"}, scratch);
    EXPECT_EQ(no_file.status, 1);
    EXPECT_EQ(no_file.err, "tarnwick-cli: No file matches *.none\n");
    EXPECT_EQ(run_cli({"grep", archive, ""}, scratch).err,
              "tarnwick-cli: The text to search for is empty\n");
    EXPECT_EQ(run_cli({"grep", archive}, scratch).status, 2);
    EXPECT_EQ(run_cli({"grep", "-x", archive, "needle"}, scratch).status, 2);
}

TEST(CliGrep, ADamagedFileIsNamedAndTheSearchIsNoSuccess)
{
    scratch_dir scratch;
    sga_test::FileSpec damaged = text_file("damaged.txt", "needle");
    // The stream is whole but ends after 6 bytes, short of the 5000 the record claims.
    damaged.size = 5000; // more than its stream holds
    const std::string archive = write_archive(
        scratch, sga_test::build_archive(
                     {7, 0, {{"data", {"", {damaged, text_file("good.txt", "a needle")}}}}}));
    const run_result r = run_cli({"grep", archive, "needle"}, scratch);
    // A match was found in the other file and printed, yet the status is 1: the damaged file might
    // have held matches too.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "data/good.txt:1:a needle\n");
    EXPECT_EQ(r.err, "tarnwick-cli: Could not fully decompress data of data/damaged.txt\n");
}

TEST(CliGrep, AFolderIsSearchedArchiveByArchive)
{
    scratch_dir scratch;
    const std::string folder = make_folder(scratch);
    const run_result r = run_cli({"grep", "-i", folder, "e"}, scratch);
    EXPECT_EQ(r.status, 1) << "an archive of the folder could not be opened";
    // Unlike list and cat, grep does not merge: the older data/readme.txt is searched beside the
    // newer one. All four texts contain an e, so each file of the two readable archives appears
    // once.
    EXPECT_EQ(r.out, "base.sga: data/readme.txt:1:base\nbase.sga: data/art/red.txt:1:red\n"
                     "patch/fix.SGA: Data/README.TXT:1:fixed\npatch/fix.SGA: Data/new.txt:1:new\n");
    EXPECT_EQ(r.err.rfind("tarnwick-cli: damaged.sga: ", 0), 0u) << r.err;
}

TEST(CliGrep, AnEntryLargerThanMemoryAllowsIsSearchedAWindowAtATime)
{
    scratch_dir scratch;
    // The large entry comes first and the matching one after it, so the search has to get through
    // 256 MiB of zeros to reach its result.
    const std::uint64_t real = 256ull << 20;
    const sga_test::byte_buffer bomb = sga_test::zeros_stream(real);
    sga_test::ArchiveSpec recipe{
        .version = 7,
        .entry_points = {{"data", sga_test::DirSpec{.files = {
            {.name = "bomb.bin", .size = static_cast<std::uint32_t>(real), .packed = bomb},
            text_file("after.txt", "found after it"),
        }}}}};
    const std::string archive = write_archive(scratch, sga_test::build_archive(recipe));
    const measured_run run = run_cli_measured({"grep", archive, "found"}, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    // The length of the one expected line; since the zeros contain no match, nothing may be
    // printed for them.
    EXPECT_EQ(run.out_bytes, std::string("data/after.txt:1:found after it\n").size());
    // Against the same search where the large entry is left out: a forked child counts what
    // this process holds until it runs the tool, which a sanitizer makes large.
    const measured_run without = run_cli_measured({"grep", archive, "found", "*.txt"}, scratch);
    EXPECT_EQ(without.status, 0) << without.err;
    // 96 MiB in KiB, well under the 256 MiB it would take to hold the whole entry.
    EXPECT_LT(run.peak_kib - without.peak_kib, 96 << 10)
        << run.peak_kib / 1024 << " MiB against " << without.peak_kib / 1024 << " MiB";
}
