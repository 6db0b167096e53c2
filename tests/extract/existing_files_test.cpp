// Files that exist where a run writes: replaced, skipped or kept beside the new ones, counted up
// front; and the destination a failed run made, taken away again.
#include "extract/existing_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "extract/created_directories.h"
#include "extract/extract_directory.h"
#include "extract/extract_files.h"
#include "extract/run_plan.h"
#include "run_fixture.h"
#include "sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;

// Counts what the run reports as skipped, next to what it writes.
class skip_counting_progress final : public extract_progress {
public:
    void range(int) override {}
    void value(int) override {}
    void status(const std::wstring&) override {}
    void yield() override {}
    void written(std::uint64_t bytes) override { written_bytes += bytes; }
    void skipped(std::uint64_t bytes) override { skipped_bytes += bytes; }

    std::uint64_t written_bytes = 0;
    std::uint64_t skipped_bytes = 0;
};

struct PolicyCase {
    const char* name;
    existing_files policy;
    unsigned jobs; // 1: the writer alone; 4: with workers inflating ahead
    // What the user's two files and the archive's became.
    const char* readme;           // readme.txt
    const char* packedKept;       // packed.bin: "mine" or "archive"
    std::vector<std::string> numbered; // files written beside the user's
    std::uint64_t skipped;

    friend void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }
};

class Policies : public ::testing::TestWithParam<PolicyCase> {};

// The user edited readme.txt and packed.bin after an earlier run, and keeps "readme (2).txt"
// of their own; the sample is extracted again into the same place.
TEST_P(Policies, TreatTheUsersFilesAsAsked)
{
    const PolicyCase& c = GetParam();
    const sga_test::ArchiveSpec recipe = sample_archive();
    const auto archive = open_built(sga_test::build_archive(recipe));
    const void* data = child_directory(*archive, nullptr, "data");
    scratch_dir out;
    write_text_file(out / "readme.txt", "mine");
    write_text_file(out / "readme (2).txt", "also mine");
    write_text_file(out / "packed.bin", "mine");

    const run_plan plan = plan_directory_run(*archive, data, out.path(), std::string(), true);
    EXPECT_EQ(plan.files, 6u);
    EXPECT_EQ(plan.existing, 2u) << "readme (2).txt is not in the archive";

    skip_counting_progress progress;
    const extract_counts counts =
        extract_directory(*archive, data, out.path(), progress, c.jobs, std::string(), c.policy);

    disk_tree expected = expected_tree(recipe.entry_points[0].root);
    expected["readme (2).txt"] = "also mine";
    const std::string readme = expected["readme.txt"];
    const std::string packed = expected["packed.bin"];
    expected["readme.txt"] = c.readme == std::string("mine") ? "mine" : readme;
    expected["packed.bin"] = c.packedKept == std::string("mine") ? "mine" : packed;
    for (const std::string& name : c.numbered)
        expected[name] = name.starts_with("readme") ? readme : packed;
    EXPECT_EQ(read_tree(out.path()), expected);
    EXPECT_EQ(counts.skipped, c.skipped);
    EXPECT_EQ(counts.renamed, c.numbered.size());
    EXPECT_EQ(counts.files, 6u - c.skipped);
    // Every byte is accounted for once, written or skipped.
    EXPECT_EQ(progress.written_bytes + progress.skipped_bytes, plan.bytes);
    EXPECT_EQ(progress.skipped_bytes, c.skipped ? readme.size() + packed.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Existing, Policies,
    ::testing::Values(
        PolicyCase{"Replace", existing_files::replace, 1, "archive", "archive", {}, 0},
        PolicyCase{"Skip", existing_files::skip, 1, "mine", "mine", {}, 2},
        PolicyCase{"SkipWithWorkers", existing_files::skip, 4, "mine", "mine", {}, 2},
        // The user's own "readme (2).txt" is taken too: the new one is the third.
        PolicyCase{"KeepBoth", existing_files::keep_both, 1, "mine", "mine",
                   {"readme (3).txt", "packed (2).bin"}, 0},
        PolicyCase{"KeepBothWithWorkers", existing_files::keep_both, 4, "mine", "mine",
                   {"readme (3).txt", "packed (2).bin"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Files side by side follow the same answer.
TEST(ExistingFiles, FilesSideBySideAreSkippedOrNumberedToo)
{
    const sga_test::ArchiveSpec recipe = sample_archive();
    const auto archive = open_built(sga_test::build_archive(recipe));
    const void* data = child_directory(*archive, nullptr, "data");
    const std::vector<chosen_file> files = {{child_file(*archive, data, "readme.txt"),
                                             "data/readme.txt"}};
    for (const existing_files policy : {existing_files::skip, existing_files::keep_both}) {
        scratch_dir out;
        write_text_file(out / "readme.txt", "mine");
        silent_progress quiet;
        const extract_counts counts = extract_files(*archive, files, out.path(), quiet, 1, policy);
        EXPECT_EQ(read_file(out / "readme.txt"), "mine");
        if (policy == existing_files::skip) {
            EXPECT_EQ(counts.skipped, 1u);
            EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"readme.txt"});
        } else {
            EXPECT_EQ(read_file(out / "readme (2).txt"), "Read me\n");
        }
    }
}

// A directory where a file goes is no file to keep: the run stops there whatever was asked.
TEST(ExistingFiles, ADirectoryInAFilesPlaceIsAnErrorUnderEveryPolicy)
{
    const auto archive = open_built(sga_test::build_archive(sample_archive()));
    const void* data = child_directory(*archive, nullptr, "data");
    for (const existing_files policy :
         {existing_files::replace, existing_files::skip, existing_files::keep_both}) {
        scratch_dir out;
        fs::create_directory(out / "readme.txt");
        silent_progress quiet;
        EXPECT_THROW(extract_directory(*archive, data, out.path(), quiet, 1, std::string(), policy),
                     std::runtime_error);
        EXPECT_TRUE(fs::is_directory(out / "readme.txt"));
    }
}

// --- The destination a run made -----------------------------------------------------------------

TEST(CreatedDirectories, AreTakenAwayWhereEmptyAndKeptWhereWrittenInto)
{
    scratch_dir scratch;
    created_directories made = created_directories::make(scratch / "new/deeper");
    EXPECT_TRUE(fs::is_directory(scratch / "new/deeper"));
    made.remove_empty();
    EXPECT_FALSE(fs::exists(scratch / "new")) << "both levels were made for the run";
    EXPECT_TRUE(fs::is_directory(scratch.path()));

    created_directories again = created_directories::make(scratch / "new/deeper");
    write_text_file(scratch / "new/deeper/written", "x");
    again.remove_empty();
    EXPECT_EQ(read_file(scratch / "new/deeper/written"), "x");

    // Only what was missing is the run's: an existing level stays even when empty.
    fs::create_directory(scratch / "there");
    created_directories below = created_directories::make(scratch / "there/below/");
    below.remove_empty();
    EXPECT_TRUE(fs::is_directory(scratch / "there"));
    EXPECT_FALSE(fs::exists(scratch / "there/below"));
}

} // namespace
