// The directory run: output equal to the archive, progress reports, errors, hostile names, loops.
#include "extract/extract_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <tuple>

#include <unistd.h>

#include "extract/output_directory.h"
#include "run_fixture.h"
#include "sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;

// Turns the outcome of a run into one string, so a test can compare success and failure with a
// single EXPECT_EQ. std::filesystem errors derive from std::runtime_error and are caught too; an
// exception of another type passes through to the test framework.
std::string run_error(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // Stands for a run that completed. It is not empty, so an exception with an empty text cannot
    // be mistaken for success.
    return "(no error)";
}

// --- The output equals the archive, in every version ---------------------------------------

class ExtractDirectoryVersions : public ::testing::TestWithParam<unsigned> {};

TEST_P(ExtractDirectoryVersions, EntryPointGoesIntoTheDestinationItself)
{
    // The recipe serves twice: the archive is built from it, and the expected tree is computed
    // from it, so the two cannot drift apart.
    const sga_test::ArchiveSpec recipe = sample_archive(GetParam());
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir out;
    silent_progress quiet;

    // A null parent makes child_directory look among the entry points of the archive. The result
    // is the start item, whose content goes straight into the destination without a "data"
    // directory.
    const extract_counts counts =
        extract_directory(*archive, child_directory(*archive, nullptr, "data"), out.path(), quiet);

    // Compares whole trees, so a surplus file fails the test just as a missing one does.
    EXPECT_EQ(read_tree(out.path()), expected_tree(recipe.entry_points[0].root));
    // Both counts are literals, unlike the expected tree: a change to the sample tree has to be
    // carried over here by hand.
    EXPECT_EQ(counts.directories, 4u);
    EXPECT_EQ(counts.files, 6u);
}

TEST_P(ExtractDirectoryVersions, DirectoryGoesBelowTheDestinationWithItsEmptyDirectory)
{
    const sga_test::ArchiveSpec recipe = sample_archive(GetParam());
    const auto archive = open_built(sga_test::build_archive(recipe));
    // Two steps down: "data" is looked up in the archive root, then "art" in "data".
    const void* art = child_directory(*archive, child_directory(*archive, nullptr, "data"), "art");
    scratch_dir out;
    silent_progress quiet;

    // The trailing slash is deliberate: the name "art" must not be added to the destination, and
    // the slash must not change where things land.
    extract_directory(*archive, art, out.path() + "/", quiet);

    const sga_test::DirSpec& art_spec = recipe.entry_points[0].root.dirs[0];
    EXPECT_EQ(read_tree(out.path()), expected_tree(art_spec));
    // An empty directory leaves no file behind as evidence. A run that made directories only when
    // a file needed one would miss it.
    EXPECT_TRUE(fs::is_directory(out / "empty"));
}

INSTANTIATE_TEST_SUITE_P(AllVersions, ExtractDirectoryVersions,
                         ::testing::ValuesIn(sga_test::supported_versions));

// The root of the archive holds every entry point, each becoming a directory of its own.
TEST(ExtractDirectory, ArchiveRootWritesEachEntryPointAsADirectory)
{
    sga_test::ArchiveSpec recipe = sample_archive();
    // The second entry point shows that the walk of the root goes on after "data". Its single file
    // "x" holds the single byte 'x'.
    recipe.entry_points.push_back({.name = "more",
                                 .root = {.files = {{.name = "x", .content = {'x'}}}}});
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir out;
    silent_progress quiet;

    // A null item means the archive root, the same value that child_directory takes as the parent
    // of an entry point.
    extract_directory(*archive, nullptr, out.path(), quiet);

    EXPECT_EQ(read_file(out / "more/x"), "x");
    // Here "data" is part of the path. When the run starts at the entry point itself, the same
    // file lands at art/notes.txt.
    EXPECT_EQ(read_file(out / "data/art/notes.txt"), "notes\n");
}

// --- Destination forms ----------------------------------------------------------------------

class DestinationForms : public ::testing::TestWithParam<const char*> {};

TEST_P(DestinationForms, AllLandInTheSameDirectory)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out;
    silent_progress quiet;

    // "dest" does not exist yet, so the run has to create it for both forms, "/dest" and "/dest/".
    extract_directory(*archive, child_directory(*archive, nullptr, "data"),
                      out.path() + "/dest" + GetParam(), quiet);

    EXPECT_EQ(read_file(out / "dest/readme.txt"), "Read me\n");
    EXPECT_EQ(read_file(out / "dest/art/notes.txt"), "notes\n");
    // Joining destination and name without a separator would turn "dest" and "readme.txt" into
    // this sibling of the destination.
    EXPECT_FALSE(fs::exists(out / "destreadme.txt"));
}

INSTANTIATE_TEST_SUITE_P(TrailingSeparator, DestinationForms, ::testing::Values("", "/"));

// On Linux '\\' is part of a name: a destination ending in one is its own directory.
TEST(ExtractDirectory, ABackslashInTheDestinationIsPartOfItsName)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out;
    silent_progress quiet;

    // The C++ literal holds one backslash, so the directory is named dest followed by that
    // character.
    extract_directory(*archive, child_directory(*archive, nullptr, "data"), out / "dest\\", quiet);

    EXPECT_EQ(read_file(out / "dest\\/readme.txt"), "Read me\n");
    // The list must hold this one entry. Treating the backslash as a separator would leave "dest"
    // here, or a file whose name begins with "dest\\".
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"dest\\"});
}

TEST(ExtractDirectory, OverwritesExistingFilesAndLeavesOthersAlone)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out;
    // 29 bytes, where the archive's text "Read me\n" has 8. Writing over the old file without
    // dropping its tail would leave 21 bytes behind and fail the comparison.
    write_text_file(out / "readme.txt", "an older and much longer text");
    // A name the sample archive does not hold: the run adds to the destination and must not clear
    // it first.
    write_text_file(out / "mine.txt", "kept");
    silent_progress quiet;

    extract_directory(*archive, child_directory(*archive, nullptr, "data"), out.path(), quiet);

    EXPECT_EQ(read_file(out / "readme.txt"), "Read me\n");
    EXPECT_EQ(read_file(out / "mine.txt"), "kept");
}

// --- Symbolic links below the destination --------------------------------------------------

// A link planted below the destination never carries a write elsewhere: where the run makes or
// enters a directory it stops, naming the link; where a file goes, the file replaces the link.
struct PlantedLink {
    // Becomes the start of the generated test name, so it may hold only letters, digits and
    // underscores, and must differ between cases.
    const char* name;
    const char* at;        // below the destination
    const char* target;    // below the folder elsewhere; made as a directory unless `file`
    bool file;
    const char* named;     // the link the error names, "" when the run completes
};

// Each case runs with names resolved by one call and one at a time, and with and without workers
// writing ahead into the directories.
class PlantedLinks
    : public ::testing::TestWithParam<std::tuple<PlantedLink, bool, unsigned>> {
protected:
    // The switch is static and outlives the test object. Resetting it here, which happens after a
    // failed expectation too, keeps a walked case from changing how later tests in the same
    // process resolve names.
    void TearDown() override { output_directory::resolve_one_at_a_time(false); }
};

TEST_P(PlantedLinks, NothingIsWrittenThroughThem)
{
    const auto& [c, walk, jobs] = GetParam();
    // Must come before the run, since it selects the way that run resolves names below the
    // destination.
    output_directory::resolve_one_at_a_time(walk);
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out, elsewhere;
    const std::string dest = out / "dest";
    // Creates "art" for all cases, because the links at "art/deep" and "art/notes.txt" need a
    // parent directory to stand in.
    fs::create_directories(dest + "/art");
    // Puts something real behind the link, a file with known content or a directory. The target
    // "missing" gets neither, which leaves the link dangling.
    if (c.file)
        write_text_file(elsewhere / c.target, "kept");
    else if (std::string(c.target) != "missing")
        fs::create_directory(elsewhere / c.target);
    // Frees the name for the link. For "art" this removes the empty directory made above; for the
    // other cases nothing is there, and fs::remove then returns false without an error.
    fs::remove(dest + "/" + c.at);
    fs::create_symlink(elsewhere / c.target, dest + "/" + c.at);
    // Taken after the target is in place and before the run, so a changed byte or a new name on
    // the far side of the link shows up as a difference.
    const disk_tree before = read_tree(elsewhere.path());
    silent_progress quiet;

    const std::string error = run_error([&] {
        extract_directory(*archive, child_directory(*archive, nullptr, "data"), dest, quiet, jobs);
    });

    // Checked for both outcomes. For the dangling link it also proves that the missing target was
    // not created through it.
    EXPECT_EQ(read_tree(elsewhere.path()), before);
    // A non-empty name means the run has to stop at that link.
    if (*c.named) {
        EXPECT_EQ(error, "Could not write below " + dest + "/" + c.named + ": it is a symbolic link");
        // The refused link must still be a link: the run may not delete it or put a directory in
        // its place.
        EXPECT_TRUE(fs::is_symlink(dest + "/" + c.at));
    } else {
        EXPECT_EQ(error, "(no error)");
        // The run went to its end, so the full sample tree must be there, including the file that
        // took the place of the link.
        EXPECT_EQ(read_tree(dest), expected_tree(sample_archive().entry_points[0].root));
    }
    // Holds after a stopped run as well as a completed one: no name containing ".part" may remain
    // directly in the destination.
    for (const std::string& name : names_in(dest))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

// Combine multiplies the lists: 5 links, 2 ways of resolving names and 2 job counts give 20 tests.
INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinks,
    ::testing::Combine(
        ::testing::Values(PlantedLink{"Directory", "art", "sub", false, "art"},
                          PlantedLink{"DeeperDirectory", "art/deep", "sub", false, "art/deep"},
                          PlantedLink{"Dangling", "art", "missing", false, "art"},
                          PlantedLink{"FileName", "readme.txt", "target", true, ""},
                          PlantedLink{"FileNameDeeper", "art/notes.txt", "target", true, ""}),
        ::testing::Bool(), ::testing::Values(1u, 2u)),
    [](const auto& info) {
        // All three parameters go into the name, since test names must be unique. The first link
        // walked with two jobs becomes "DirectoryWalkedJobs2".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Walked" : "") + "Jobs" +
               std::to_string(std::get<2>(info.param));
    });

// The destination itself is the user's choice: a link there is followed.
TEST(ExtractDirectory, ADestinationThatIsALinkIsWrittenThrough)
{
    const sga_test::ArchiveSpec recipe = sample_archive();
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir out;
    fs::create_directory(out / "real");
    // "chosen" leads to "real" in the same scratch directory. The run is given the link, and the
    // result is read through the real name.
    fs::create_directory_symlink(out / "real", out / "chosen");
    silent_progress quiet;

    extract_directory(*archive, child_directory(*archive, nullptr, "data"), out / "chosen", quiet);

    // Reading "real" shows that the content went through the link. Had the run replaced "chosen"
    // with a directory, "real" would still be empty.
    EXPECT_EQ(read_tree(out / "real"), expected_tree(recipe.entry_points[0].root));
}

// --- Progress -------------------------------------------------------------------------------

// A directory with two files and one sub-directory with three: range 1, 4, 7; values 1 to 7.
struct ProgressCase {
    const char* name;
    // Selects the start item: the entry point "e" itself, or the directory "top" one level below
    // it.
    bool from_entry_point;
    const char* top; // status of the top directory
    const char* prefix; // status prefix of paths below it

    // Found by GoogleTest through argument-dependent lookup. Without it a failing case would be
    // printed as the raw bytes of the struct.
    friend void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }
};

// Runs the same content once as the root of an entry point and once as a named directory. Only the
// status texts may differ; ranges, values and their order must be the same.
class ProgressSequence : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressSequence, FollowsTheWalk)
{
    const ProgressCase& c = GetParam();
    using sga_test::to_bytes;
    sga_test::DirSpec top{.files = {{.name = "a.txt", .content = to_bytes("a")},
                                    {.name = "b.txt", .content = to_bytes("b")}},
                          .dirs = {{.name = "sub",
                                    .files = {{.name = "c.txt", .content = to_bytes("c")},
                                              {.name = "d.txt", .content = to_bytes("d")},
                                              {.name = "e.txt", .content = to_bytes("e")}}}}};
    sga_test::DirSpec root;
    // An entry point's root has no name of its own, so it is reported as "<root>" and adds nothing
    // to the paths below it. The other form needs the name "top", which then prefixes those paths.
    if (c.from_entry_point) {
        root = top;
    } else {
        top.name = "top";
        root.dirs = {top};
    }
    const auto archive = open_built(
        sga_test::build_archive({.entry_points = {{.name = "e", .root = root}}}));
    const void* item = child_directory(*archive, nullptr, "e");
    if (!c.from_entry_point)
        item = child_directory(*archive, item, "top");
    scratch_dir out;
    recording_progress progress;

    // Nothing but the recorded calls is examined here; the files written to the scratch directory
    // are left to the other tests.
    extract_directory(*archive, item, out.path(), progress);

    const std::string p = c.prefix;
    // The range grows as directories are opened: 1 for the start item, plus 2 files and 1
    // sub-directory makes 4, plus the 3 files of "sub" makes 7. A directory raises the range
    // before its own value is reported, so the value stays within the range. The last file brings
    // it to 7 of 7.
    const std::vector<std::string> expected{
        "range 1",
        "status " + std::string(c.top), "range 4", "value 1", "yield",
        "status " + p + "a.txt", "value 2", "yield",
        "status " + p + "b.txt", "value 3", "yield",
        "status " + p + "sub", "range 7", "value 4", "yield",
        "status " + p + "sub/c.txt", "value 5", "yield",
        "status " + p + "sub/d.txt", "value 6", "yield",
        "status " + p + "sub/e.txt", "value 7", "yield",
    };
    // Compares the exact sequence, so a reordered, doubled or missing call fails, not just a wrong
    // number.
    EXPECT_EQ(progress.events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ProgressSequence,
    ::testing::Values(ProgressCase{"EntryPoint", true, "<root>", ""},
                      ProgressCase{"Directory", false, "top", "top/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file is announced (and the event loop given its turn) before its bytes are written.
TEST(ExtractDirectory, YieldsBeforeEachFileIsWritten)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out;
    // Looks at the disk from inside the run: status() notes the path being announced, and the
    // yield() that follows checks whether that path exists already.
    struct checking_progress : recording_progress {
        std::string dir, current;
        std::vector<std::string> present_at_yield;
        void status(const std::wstring& text) override
        {
            recording_progress::status(text);
            // The base class has just recorded the event as "status " plus the path. Cutting those
            // 7 characters leaves the path as a narrow string, so "status art" gives "art".
            current = events.back().substr(7);
        }
        void yield() override
        {
            // For the start directory the path is "<root>", which names nothing on disk, so that
            // yield adds no entry.
            if (fs::exists(dir + "/" + current))
                present_at_yield.push_back(current);
        }
    } progress;
    // Has to be set before the run, because yield() builds its paths from it.
    progress.dir = out.path();

    extract_directory(*archive, child_directory(*archive, nullptr, "data"), out.path(), progress);

    // Only directories exist when announced, since they are made right after their yield.
    EXPECT_EQ(progress.present_at_yield, std::vector<std::string>{}) << "written before yield";
}

// --- Errors: the first one ends the run, what was written stays ------------------------------

struct ErrorCase {
    const char* name;
    // May be null, for cases whose cause lies on disk and not in the archive.
    std::function<void(sga_test::ArchiveSpec&)> damage;
    // Sets up the obstacle as well: it runs before the extraction and puts in the way whatever the
    // case needs.
    std::function<std::string(const scratch_dir&)> prepare; // returns the destination
    // A function and not a fixed text, because some messages contain the path of the scratch
    // directory, which is known only at run time.
    std::function<std::string(const scratch_dir&)> message;
    // Files that come before the failure in the walk. They must be complete, since an error does
    // not undo earlier work.
    std::vector<std::string> kept; // relative to the scratch directory, with their content

    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class RunErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunErrors, StopWithTheirTextAndKeepWhatWasWritten)
{
    const ErrorCase& c = GetParam();
    sga_test::ArchiveSpec recipe = sample_archive();
    // Must happen before the archive is built, as the recipe is not consulted by the run
    // afterwards.
    if (c.damage)
        c.damage(recipe);
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir scratch;
    const std::string destination = c.prepare(scratch);
    silent_progress quiet;

    EXPECT_EQ(run_error([&] {
                  extract_directory(*archive, child_directory(*archive, nullptr, "data"),
                                    destination, quiet);
              }),
              c.message(scratch));

    // Computed from the recipe after the damage. That does no harm, as the lists in `kept` name
    // only files the damage leaves alone.
    const disk_tree expected = expected_tree(recipe.entry_points[0].root);
    // The kept paths start with the destination's name, the expected ones do not. Cutting through
    // the first slash turns "out/readme.txt" into "readme.txt"; at() throws if the tree has no
    // such name.
    for (const std::string& path : c.kept)
        EXPECT_EQ(read_file(scratch / path), expected.at(path.substr(path.find('/') + 1)))
            << path;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RunErrors,
    ::testing::Values(
        ErrorCase{"DestinationBelowAFile", nullptr,
                  [](const scratch_dir& s) {
                      // A regular file where a parent directory is needed, so creating "file/out"
                      // fails with ENOTDIR.
                      write_text_file(s / "file", "x");
                      return s / "file/out";
                  },
                  [](const scratch_dir& s) {
                      // The slash operator binds tighter than plus, so the ": " at the end of the
                      // literal is first joined to the path and then followed by the system's
                      // error text.
                      return "Could not create directory " + s / "file/out/: " +
                             std::strerror(ENOTDIR);
                  },
                  {}},
        ErrorCase{"SubDirectoryWhereAFileIs", nullptr,
                  [](const scratch_dir& s) {
                      fs::create_directory(s / "out");
                      // A file occupies the name of a sub-directory. The files of the top
                      // directory are written before its sub-directories are entered, so the three
                      // files listed for this case are already complete.
                      write_text_file(s / "out/art", "in the way");
                      return s / "out";
                  },
                  [](const scratch_dir& s) {
                      return "Could not create directory " + s / "out/art/: " +
                             std::strerror(ENOTDIR);
                  },
                  {"out/readme.txt", "out/packed.bin", "out/caf\xC3\xA9.txt"}},
        ErrorCase{"FileThatCannotBeOpened", nullptr,
                  [](const scratch_dir& s) {
                      // A directory occupies the name of a file. It is the second file of the
                      // list, so readme.txt is written before the run stops.
                      fs::create_directories(s / "out/packed.bin");
                      return s / "out";
                  },
                  [](const scratch_dir& s) {
                      return "Could not open " + s / "out/packed.bin" + " for writing";
                  },
                  {"out/readme.txt"}},
        ErrorCase{"CompressedEntryThatDoesNotInflate",
                  [](sga_test::ArchiveSpec& recipe) {
                      // Replaces the stored bytes of packed.bin, the second file, with text that
                      // is no zlib stream. The archive itself still opens; the failure appears
                      // only when this entry is reached.
                      recipe.entry_points[0].root.files[1].packed = sga_test::to_bytes("not zlib");
                  },
                  [](const scratch_dir& s) { return s / "out"; },
                  [](const scratch_dir&) {
                      // Names the entry and not a path on disk, so the scratch directory is not
                      // needed.
                      return std::string("Could not fully decompress data of packed.bin");
                  },
                  {"out/readme.txt"}},
        ErrorCase{"EncryptedEntry",
                  [](sga_test::ArchiveSpec& recipe) {
                      recipe.version = 10;
                      // An encrypted entry has to be refused by name, not written out as its
                      // stored bytes.
                      recipe.entry_points[0].root.files[1].encryption = 1;
                  },
                  [](const scratch_dir& s) { return s / "out"; },
                  [](const scratch_dir&) { return std::string("packed.bin is encrypted"); },
                  {"out/readme.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractDirectory, FailedInflationLeavesNoFile)
{
    sga_test::ArchiveSpec recipe = sample_archive();
    recipe.entry_points[0].root.files[1].packed = sga_test::to_bytes("not zlib");
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir out;
    silent_progress quiet;

    EXPECT_THROW(extract_directory(*archive, child_directory(*archive, nullptr, "data"),
                                   out.path(), quiet),
                 std::runtime_error);
    // Exactly one name may remain: neither a partial packed.bin nor a temporary file, and nothing
    // that comes after it in the walk. The error cases above compare only the files they expect to
    // be kept.
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"readme.txt"});
}

// --- Names that are not one path component ---------------------------------------------------

struct NameCase {
    const char* name;
    // Called without a null check, so a case must supply it.
    std::function<void(sga_test::ArchiveSpec&)> damage;
    // Needed when the entry point's own name is the bad one: the lookup of "data" would find
    // nothing, and the name is used only when the run starts above it.
    bool from_archive_root;
    const char* message;

    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class HostileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(HostileNames, StopTheRunAndWriteNothingOutside)
{
    const NameCase& c = GetParam();
    sga_test::ArchiveSpec recipe = sample_archive();
    c.damage(recipe);
    const auto archive = open_built(sga_test::build_archive(recipe));
    scratch_dir scratch;
    // The destination lies three levels down so that a name climbing out of it would still land
    // inside the scratch directory, where the tree read below can see it.
    fs::create_directories(scratch / "a/b/out");
    silent_progress quiet;

    const void* item = c.from_archive_root ? nullptr : child_directory(*archive, nullptr, "data");
    EXPECT_EQ(run_error([&] { extract_directory(*archive, item, scratch / "a/b/out", quiet); }),
              c.message);

    disk_tree outside = read_tree(scratch.path());
    // Drops what lies inside the destination, since files written before the bad name was met are
    // allowed there. The entry for the destination itself stays.
    std::erase_if(outside, [](const auto& entry) {
        return entry.first.starts_with("a/b/out/") && entry.first != "a/b/out/";
    });
    // Just the three directories made by the test may remain; anything else was written outside.
    EXPECT_EQ(outside, (disk_tree{{"a/", "<dir>"}, {"a/b/", "<dir>"}, {"a/b/out/", "<dir>"}}));
}

// A file with one byte of content, so that a wrongly accepted name would leave something visible
// on disk.
sga_test::FileSpec file_named(const char* name) { return {.name = name, .content = {'!'}}; }

// Each message quotes the bad name and the directory listing it, "<root>" for the start item. The
// backslash case differs from the destination test: a destination may contain one, but a name from
// the archive may not.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileNames,
    ::testing::Values(
        NameCase{"FileDotDot",
                 [](auto& s) { s.entry_points[0].root.files.push_back(file_named("..")); }, false,
                 "Cannot extract the item named '..' in <root>: it is not a usable file name"},
        NameCase{"FileDot",
                 [](auto& s) { s.entry_points[0].root.files.push_back(file_named(".")); }, false,
                 "Cannot extract the item named '.' in <root>: it is not a usable file name"},
        NameCase{"FileEmpty",
                 [](auto& s) { s.entry_points[0].root.files.push_back(file_named("")); }, false,
                 "Cannot extract the item named '' in <root>: it is not a usable file name"},
        NameCase{"FileWithSlash",
                 [](auto& s) {
                     // From a/b/out/art this name would resolve to a/b/x, one level above the
                     // destination.
                     s.entry_points[0].root.dirs[0].files.push_back(file_named("../../x"));
                 },
                 false,
                 "Cannot extract the item named '../../x' in art: it is not a usable file name"},
        NameCase{"DirectoryDotDot",
                 [](auto& s) { s.entry_points[0].root.dirs[0].dirs.push_back({.name = ".."}); },
                 false, "Cannot extract the item named '..' in art: it is not a usable file name"},
        NameCase{"DirectoryWithSlash",
                 [](auto& s) { s.entry_points[0].root.dirs.push_back({.name = "x/../../.."}); },
                 false,
                 "Cannot extract the item named 'x/../../..' in <root>: it is not a usable file "
                 "name"},
        NameCase{"DirectoryEmpty",
                 [](auto& s) { s.entry_points[0].root.dirs[0].dirs.push_back({.name = ""}); },
                 false, "Cannot extract the item named '' in art: it is not a usable file name"},
        NameCase{"EntryPointWithBackslash",
                 [](auto& s) { s.entry_points[0].name = "..\\.."; }, true,
                 "Cannot extract the item named '..\\..' in <root>: it is not a usable file name"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Damaged lists, loops and shared directories ---------------------------------------------

struct HierarchyCase {
    const char* name;
    // Works on the built archive and not on the recipe, because a recipe is a tree and cannot
    // express reversed ranges or loops.
    std::function<void(sga_test::BuiltArchive&)> damage;
    const char* message;

    friend void PrintTo(const HierarchyCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedHierarchy : public ::testing::TestWithParam<HierarchyCase> {};

TEST_P(DamagedHierarchy, EndsTheRunWithoutReadingTheDamage)
{
    const HierarchyCase& c = GetParam();
    sga_test::BuiltArchive built = sga_test::build_archive(sample_archive());
    // Must run before open_built, so that the archive is opened with the altered tables.
    c.damage(built);
    const auto archive = open_built(built);
    scratch_dir out;
    silent_progress quiet;

    EXPECT_EQ(run_error([&] {
                  extract_directory(*archive, child_directory(*archive, nullptr, "data"),
                                    out.path(), quiet);
              }),
              c.message);
    // No path on disk may contain this marker text: a damaged list has to end the run, not become
    // a file or directory.
    for (const auto& [path, content] : read_tree(out.path()))
        EXPECT_EQ(path.find("<file hierarchy is corrupt>"), std::string::npos) << path;
}

// Ranges are given as first and one past the last, so art_dir to art_dir + 1 lists just that
// directory. 2 to 1 is reversed, and 900 lies past the table. A loop is reported with the path at
// which a directory meets itself or one of its parents again. In the last case that directory is
// the root, whose name is empty, so the path ends in "art/".
INSTANTIATE_TEST_SUITE_P(
    Hierarchies, DamagedHierarchy,
    ::testing::Values(
        HierarchyCase{"ReversedFileRange", [](auto& b) { set_files(b, root_dir, 2, 1); },
                      "The file hierarchy of the archive is corrupt in <root>"},
        HierarchyCase{"SubDirectoriesPastTheTable",
                      [](auto& b) { set_sub_directories(b, art_dir, 2, 900); },
                      "The file hierarchy of the archive is corrupt in art"},
        HierarchyCase{"DirectoryListsItself",
                      [](auto& b) { set_sub_directories(b, art_dir, art_dir, art_dir + 1); },
                      "The file hierarchy of the archive loops at art/art"},
        HierarchyCase{"DirectoryListsItsParent",
                      [](auto& b) { set_sub_directories(b, deep_dir, art_dir, art_dir + 1); },
                      "The file hierarchy of the archive loops at art/deep/art"},
        HierarchyCase{"RootListsItself",
                      [](auto& b) { set_sub_directories(b, art_dir, root_dir, root_dir + 1); },
                      "The file hierarchy of the archive loops at art/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Listed under two parents without a loop: extracted in both places.
TEST(ExtractDirectory, SharedDirectoryIsExtractedUnderEachParent)
{
    sga_test::ArchiveSpec recipe = sample_archive();
    recipe.entry_points[0].root.dirs.push_back({.name = "other"}); // directory 2, after art
    sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // The indexes are looked up by path because adding "other" changes the numbering of the
    // directories. Paths inside the archive use backslashes.
    const std::size_t other = built.directory_index("other");
    const std::size_t deep = built.directory_index("art\\deep");
    // Gives "other" the one-element range holding "deep". The directory now has two parents, but
    // neither path to it passes through the same directory twice, so this is no loop.
    set_sub_directories(built, other, static_cast<std::uint32_t>(deep),
                        static_cast<std::uint32_t>(deep + 1));
    const auto archive = open_built(built);
    scratch_dir out;
    silent_progress quiet;

    extract_directory(*archive, child_directory(*archive, nullptr, "data"), out.path(), quiet);

    const std::string deep_text = read_file(out / "art/deep/deep.txt");
    // Checks the size first, so that the comparison below cannot pass on two empty strings.
    EXPECT_EQ(deep_text.size(), 5000u);
    EXPECT_EQ(read_file(out / "other/deep/deep.txt"), deep_text);
}

// Each level lists the next one twice over: the paths double per level, a tree no real
// archive describes. The run stops long before the disk fills.
TEST(ExtractDirectory, MultiplyingHierarchyIsBounded)
{
    sga_test::DirSpec level{.name = "a"};
    // Wraps the tree 16 times; each new "a" holds the previous tree and an empty sibling "b". The
    // right side is built completely, with a copy of the old level, before it is assigned.
    for (int i = 0; i < 16; ++i)
        level = sga_test::DirSpec{.name = "a", .dirs = {level, {.name = "b"}}};
    // The outermost directory becomes the root of the entry point, which carries no name.
    level.name.clear();
    sga_test::BuiltArchive built =
        sga_test::build_archive({.entry_points = {{.name = "e", .root = level}}});
    // Every "b" gets the children of its sibling "a", which the writer lays out side by side.
    for (std::size_t i = 0; i < built.directory_paths.size(); ++i) {
        const std::string& path = built.directory_paths[i];
        if (path.empty() || path.back() != 'b')
            continue;
        // The last character is replaced by "a\\a", the first child of the sibling: "a\\b" leads
        // to "a\\a\\a", and the top "b" to "a\\a".
        const std::string children = path.substr(0, path.size() - 1) + "a\\a";
        // The deepest "b" has a sibling without children, so there is nothing to share and it
        // stays empty.
        if (std::find(built.directory_paths.begin(), built.directory_paths.end(), children) ==
            built.directory_paths.end())
            continue;
        const auto first = static_cast<std::uint32_t>(built.directory_index(children));
        // The range covers two entries, the sibling's "a" and "b". Level n now has 2^n paths, so
        // 16 levels give 131070 directories from a table of 33. No directory is its own ancestor,
        // so detecting loops does not stop this.
        set_sub_directories(built, i, first, first + 2);
    }
    const auto archive = open_built(built);
    scratch_dir out;
    silent_progress quiet;

    const std::string message = run_error([&] {
        extract_directory(*archive, child_directory(*archive, nullptr, "e"), out.path(), quiet);
    });

    // Compares only the beginning, leaving the rest of the message free.
    EXPECT_TRUE(message.starts_with("The file hierarchy of the archive is too large to extract"))
        << message;
    // Far below the 131070 paths of the full tree, which shows that the run stopped early and did
    // not merely report the size at the end.
    EXPECT_LT(read_tree(out.path()).size(), 3000u);
}

// --- Start items without content, archives that change under the run -----------------------

TEST(ExtractDirectory, TheMarkerOfADamagedListIsRefused)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    scratch_dir out;
    silent_progress quiet;

    // The marker is passed as the start item itself. It has to be recognised before it is used as
    // a directory, and gives the same text as a damaged list in the top directory.
    EXPECT_EQ(run_error([&] { extract_directory(*archive, corrupt_item, out.path(), quiet); }),
              "The file hierarchy of the archive is corrupt in <root>");
    // The refusal comes before anything is written to the destination.
    EXPECT_TRUE(names_in(out.path()).empty());
}

// Another process empties the archive file (as a copy over its name does) once the run has
// begun: the tables it reads next are gone from under their mapping.
class truncating_progress final : public extract_progress {
public:
    explicit truncating_progress(std::string path) : m_path(std::move(path)) {}
    void range(int) override {}
    void value(int) override {}
    void status(const std::wstring&) override {}
    // The first yield comes once the start directory has been announced and counted, but before
    // its first file is written. That places the truncation in the middle of the run.
    void yield() override
    {
        // Truncates once; later yields do nothing.
        if (m_done)
            return;
        m_done = true;
        // On Linux, touching a mapped page that lies past the end of its file raises SIGBUS, which
        // by default ends the process. The run has to turn this into an ordinary error.
        EXPECT_EQ(::truncate(m_path.c_str(), 0), 0);
    }

private:
    std::string m_path;
    bool m_done = false;
};

TEST(ExtractDirectory, AnArchiveTruncatedDuringTheRunFailsNamingTheChange)
{
    scratch_dir scratch;
    // Needs an archive opened from a real file, since the change is made through its path.
    const auto archive =
        open_on_disk(sga_test::build_archive(sample_archive()), scratch / "a.sga");
    // Looked up while the file is still whole, so the failure falls inside the run and not in this
    // call.
    const void* data = child_directory(*archive, nullptr, "data");
    // A directory of its own keeps a.sga out of the listing that is checked at the end.
    fs::create_directory(scratch / "out");
    truncating_progress progress(scratch / "a.sga");

    EXPECT_EQ(run_error([&] { extract_directory(*archive, data, scratch / "out", progress); }),
              "The archive changed on disk while <root> was read");
    // The truncation came before the first file, so nothing may have been written, not even an
    // empty file.
    EXPECT_TRUE(names_in(scratch / "out").empty());
    // The archive object must keep the knowledge of the change after the exception, so a caller
    // can still ask for it.
    EXPECT_TRUE(archive->archive_file()->changed_on_disk());
}

} // namespace
