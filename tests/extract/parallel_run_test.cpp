// Runs with workers inflating ahead against the single-threaded run: same disk, same progress,
// same first error; and a stop asked for by the progress.
#include "extract/extract_directory.h"
#include "extract/extract_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "archive/name_text.h"
#include "extract/counted_progress.h"
#include "extract/inflate_ahead.h"
#include "extract/run_plan.h"
#include "run_fixture.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;
using sga_test::Storage;

// Forwards to an archive and counts the entries opened, from any thread.
class counting_archive final : public Archive {
public:
    explicit counting_archive(std::shared_ptr<Archive> inner) : inner_(std::move(inner)) {}

    range<const char*> name(const void* item) const override { return inner_->name(item); }
    const char* directory_path(const void* item) const override
    {
        return inner_->directory_path(item);
    }
    item_range directories(const void* item) const override { return inner_->directories(item); }
    item_range files(const void* item) const override { return inner_->files(item); }
    std::optional<std::uint32_t> property(const void* item, file_property kind) const override
    {
        return inner_->property(item, kind);
    }
    range<const unsigned char*> file_block(const void* item) const override
    {
        return inner_->file_block(item);
    }
    std::shared_ptr<File> open_file(const void* item,
                                    content_buffers* buffers = nullptr) const override
    {
        ++opened;
        return inner_->open_file(item, buffers);
    }
    archive_info info() const override { return inner_->info(); }
    std::optional<entry_location> locate(const void* item) const override
    {
        return inner_->locate(item);
    }
    std::shared_ptr<File> archive_file() const override { return inner_->archive_file(); }

    mutable std::atomic<int> opened{0};

private:
    std::shared_ptr<Archive> inner_;
};

// Entry point "data": files of every storage and assorted sizes in the root, and two
// sub-directories with more; index 5 of the root is where the error cases strike.
sga_test::ArchiveSpec busy_archive(unsigned version)
{
    const Storage storages[] = {Storage::zlib, Storage::gzip, Storage::stored};
    sga_test::DirSpec root;
    auto add = [&](sga_test::DirSpec& dir, int count, unsigned seed) {
        for (int i = 0; i < count; ++i)
            dir.files.push_back({.name = "f" + std::to_string(i) + ".bin",
                                 .content = pattern(static_cast<std::size_t>(i * 3001 % 70000),
                                                    seed + static_cast<unsigned>(i)),
                                 .storage = storages[i % 3]});
    };
    add(root, 12, 1);
    sga_test::DirSpec a{.name = "a"}, b{.name = "b"}, deep{.name = "deep"};
    add(a, 9, 100);
    add(deep, 4, 200);
    a.dirs.push_back(std::move(deep));
    add(b, 7, 300);
    root.dirs = {std::move(a), std::move(b)};
    return {.version = version, .entry_points = {{.name = "data", .root = std::move(root)}}};
}

// Compressed entries among the first `limit` files in the order of the run.
int compressed_files(const sga_test::DirSpec& root, std::size_t limit = SIZE_MAX)
{
    int count = 0;
    std::size_t seen = 0;
    std::deque<const sga_test::DirSpec*> queue{&root};
    for (; !queue.empty(); queue.pop_front()) {
        for (const sga_test::FileSpec& f : queue.front()->files)
            if (seen++ < limit)
                count += f.storage != Storage::stored;
        for (const sga_test::DirSpec& d : queue.front()->dirs)
            queue.push_back(&d);
    }
    return count;
}

struct outcome {
    std::vector<std::string> events;
    std::string error = "(no error)";
    disk_tree disk;
    std::vector<std::string> top_names; // temporaries would show here
    extract_counts counts;
    int opened_at_wait = -1;
};

// Records every report; at the yield of the item named `wait_at` it gives the workers time to
// open `wait_for` entries first, so that an error there meets later entries already inflated.
struct waiting_progress : recording_progress {
    const counting_archive* archive = nullptr;
    unsigned jobs = 1;
    std::string wait_at;
    int wait_for = 0;
    int stop_after_yields = -1;
    int yields = 0;
    int opened_at_wait = -1;

    void yield() override
    {
        recording_progress::yield();
        ++yields;
        if (wait_at.empty() || events.size() < 3 || events[events.size() - 3] != "status " + wait_at)
            return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (archive->opened < wait_for && std::chrono::steady_clock::now() < give_up &&
               jobs > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        opened_at_wait = archive->opened;
    }
    bool stop_requested() override { return stop_after_yields >= 0 && yields >= stop_after_yields; }
};

// Messages name the destination; the two runs write to different ones.
std::string relative(std::string text, const std::string& root)
{
    for (std::size_t at; (at = text.find(root)) != std::string::npos;)
        text.replace(at, root.size(), "<out>");
    return text;
}

outcome run(const sga_test::BuiltArchive& built, unsigned jobs,
            const std::function<void(const std::string&)>& prepare = {},
            const std::function<void(waiting_progress&)>& setup = {})
{
    counting_archive archive(open_built(built));
    scratch_dir scratch;
    const std::string out = scratch / "out";
    fs::create_directory(out);
    if (prepare)
        prepare(out);
    waiting_progress progress;
    progress.archive = &archive;
    progress.jobs = jobs;
    if (setup)
        setup(progress);
    outcome result;
    try {
        result.counts = extract_directory(archive, child_directory(archive, nullptr, "data"), out,
                                          progress, jobs);
    } catch (const std::runtime_error& error) {
        result.error = relative(error.what(), out);
    }
    result.events = progress.events;
    result.opened_at_wait = progress.opened_at_wait;
    result.disk = read_tree(out);
    result.top_names = names_in(out);
    return result;
}

void expect_same(const outcome& single, const outcome& parallel, unsigned jobs)
{
    EXPECT_EQ(parallel.error, single.error) << jobs << " jobs";
    EXPECT_EQ(parallel.events, single.events) << jobs << " jobs";
    EXPECT_TRUE(parallel.disk == single.disk) << jobs << " jobs: the files on disk differ";
    EXPECT_EQ(parallel.top_names, single.top_names) << jobs << " jobs";
    EXPECT_EQ(parallel.counts.files, single.counts.files);
    EXPECT_EQ(parallel.counts.bytes, single.counts.bytes);
    EXPECT_EQ(parallel.counts.directories, single.counts.directories);
    EXPECT_EQ(parallel.counts.stopped, single.counts.stopped);
}

class ParallelRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ParallelRun, WritesTheSameBytesWithTheSameProgress)
{
    const sga_test::ArchiveSpec recipe = busy_archive(GetParam());
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);

    const outcome single = run(built, 1);
    ASSERT_EQ(single.error, "(no error)");
    EXPECT_EQ(single.disk, expected_tree(recipe.entry_points[0].root));
    for (unsigned jobs : {2u, 4u})
        expect_same(single, run(built, jobs), jobs);
}

// Files written ahead take a free name directly and go beside a taken one first: either way an
// old file and a link (to a file outside, or to nothing) at their names end as with one job,
// replaced by the file, and nothing is written through a link.
// Wine makes none, and Windows only with a privilege most users lack.
bool symbolic_links_can_be_made()
{
    scratch_dir probe;
    std::error_code failed;
    fs::create_symlink(probe / "target", probe / "link", failed);
    return !failed;
}

TEST_P(ParallelRun, NamesTakenInTheDestinationEndAsWithOneJob)
{
    if (!symbolic_links_can_be_made())
        GTEST_SKIP() << "this system makes no symbolic links";
    const sga_test::ArchiveSpec recipe = busy_archive(GetParam());
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    scratch_dir elsewhere;
    const std::string outside = elsewhere / "outside.txt";
    write_text_file(outside, "outside");
    const auto occupy = [&](const std::string& out) {
        write_text_file(out + "/f0.bin", "old"); // zlib
        fs::create_symlink(outside, out + "/f1.bin"); // gzip
        fs::create_symlink(out + "/nowhere", out + "/f3.bin"); // zlib
        fs::create_directory(out + "/a");
        fs::create_symlink(outside, out + "/a/f0.bin"); // zlib, below
    };

    const outcome single = run(built, 1, occupy);
    ASSERT_EQ(single.error, "(no error)");
    EXPECT_EQ(single.disk, expected_tree(recipe.entry_points[0].root));
    for (unsigned jobs : {2u, 4u}) {
        const outcome parallel = run(built, jobs, occupy);
        expect_same(single, parallel, jobs);
    }
    EXPECT_EQ(read_file(outside), "outside");
}

// An error in the middle of the run: the entries after it are inflated by then, yet the run
// ends exactly where and as the single-threaded one does.
struct MiddleError {
    const char* name;
    std::function<void(sga_test::ArchiveSpec&)> damage;
    std::function<void(const std::string&)> prepare;
    const char* message;
    const char* wait_at; // the last file announced before the error
    bool walk_goes_on;   // the walk itself does not end at the failing file

    friend void PrintTo(const MiddleError& c, std::ostream* os) { *os << c.name; }
};

const MiddleError middle_errors[] = {
    {"DoesNotInflate",
     [](sga_test::ArchiveSpec& r) {
         r.entry_points[0].root.files[5].storage = Storage::zlib;
         r.entry_points[0].root.files[5].packed = sga_test::to_bytes("not zlib");
     },
     nullptr, "Could not fully decompress data of f5.bin", "f5.bin", true},
    {"DestinationInTheWay", nullptr,
     [](const std::string& out) { fs::create_directories(out + "/f5.bin/x"); },
     "Could not open <out>/f5.bin for writing", "f5.bin", true},
    // The name is refused before the file is announced; nothing after it was planned.
    {"UnusableName", [](sga_test::ArchiveSpec& r) { r.entry_points[0].root.files[5].name = ".."; },
     nullptr, "Cannot extract the item named '..' in <root>: it is not a usable file name",
     "f4.bin", false},
};

class ParallelRunErrors : public ::testing::TestWithParam<std::tuple<unsigned, MiddleError>> {};

TEST_P(ParallelRunErrors, EndWhereTheSingleThreadedRunEnds)
{
    const auto& [version, c] = GetParam();
    sga_test::ArchiveSpec recipe = busy_archive(version);
    if (c.damage)
        c.damage(recipe);
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // Compressed entries of the plan the workers may reach while the writer is at f5 (the
    // sixth file): those among the next few per worker, or f0, f1, f3 and f4 before the bad
    // name.
    constexpr unsigned jobs = 3;
    const int planned =
        c.walk_goes_on
            ? compressed_files(recipe.entry_points[0].root, 5 + inflate_ahead_items(jobs))
            : 4;
    const auto wait = [&](waiting_progress& progress) {
        progress.wait_at = c.wait_at;
        progress.wait_for = planned;
    };

    const outcome single = run(built, 1, c.prepare, wait);
    EXPECT_EQ(single.error, c.message);
    const outcome parallel = run(built, jobs, c.prepare, wait);
    expect_same(single, parallel, jobs);

    EXPECT_GE(parallel.opened_at_wait, planned); // the writer opened stored ones itself
    if (c.walk_goes_on) {
        EXPECT_GT(parallel.opened_at_wait, single.opened_at_wait)
            << "no entry after the failing one was inflated ahead";
    }
}

// A stop asked for during a yield ends the run before the item announced there: what was
// written stays, nothing of the rest is made, no temporary is left, whatever the workers did.
TEST(ParallelRunStop, EndsBeforeTheNextItemWithTheSameResultForEveryJobCount)
{
    const sga_test::ArchiveSpec recipe = busy_archive(7);
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    const auto stop_at = [](int yields) {
        return [yields](waiting_progress& progress) { progress.stop_after_yields = yields; };
    };
    // The 1st yield is the root's, the 8th is before f6.bin.
    const outcome single = run(built, 1, nullptr, stop_at(8));
    EXPECT_EQ(single.error, "(no error)");
    EXPECT_TRUE(single.counts.stopped);
    EXPECT_EQ(single.counts.files, 6u);
    EXPECT_EQ(single.top_names, (std::vector<std::string>{"f0.bin", "f1.bin", "f2.bin", "f3.bin",
                                                           "f4.bin", "f5.bin"}));
    expect_same(single, run(built, 3, nullptr, stop_at(8)), 3);

    const outcome whole = run(built, 3, nullptr, stop_at(1000));
    EXPECT_FALSE(whole.counts.stopped);
    EXPECT_EQ(whole.disk, expected_tree(recipe.entry_points[0].root));
}

// Entries too large to be inflated ahead are opened by the writer in their turn, between
// entries that were: one inflated whole, one with so many packed bytes that it streams on a
// thread of its own.
TEST(ParallelRun, LargeEntriesAmongSmallOnesKeepTheirPlace)
{
    sga_test::DirSpec root{
        .files = {{.name = "small1", .content = pattern(5000, 1), .storage = Storage::zlib},
                  {.name = "large",
                   .content = sga_test::byte_buffer(inflate_ahead_entry_limit + 4097, 'x'),
                   .storage = Storage::zlib},
                  {.name = "small2", .content = pattern(7000, 3), .storage = Storage::gzip},
                  {.name = "streamed", .content = pattern(20u << 20, 4), .storage = Storage::zlib},
                  {.name = "small3", .content = pattern(9000, 5), .storage = Storage::zlib}}};
    const sga_test::ArchiveSpec recipe{.entry_points = {{.name = "data", .root = root}}};
    const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    ASSERT_GT(sga_test::encode(root.files[3].content, Storage::zlib).size(), 16u << 20);

    const outcome single = run(built, 1);
    EXPECT_EQ(single.disk, expected_tree(root));
    expect_same(single, run(built, 2), 2);
}

// The chosen files of the window's multi-selection and the command line's patterns: the
// root's and a's files side by side (a's f0.bin..f8.bin become "f0 (2).bin"...), the same
// with workers as without, up to a damaged entry or a stop in the middle.
outcome run_files(const sga_test::BuiltArchive& built, unsigned jobs, int stop_after_yields = -1)
{
    counting_archive archive(open_built(built));
    const void* data = child_directory(archive, nullptr, "data");
    std::vector<chosen_file> chosen;
    for (const void* dir : {data, child_directory(archive, data, "a")}) {
        const item_range files = archive.files(dir);
        for (std::uint32_t i = 0; i < files.count; ++i)
            chosen.push_back({files.at(i), "data/" + std::to_string(chosen.size())});
    }
    scratch_dir scratch;
    const std::string out = scratch / "out";
    fs::create_directory(out);
    waiting_progress progress;
    progress.archive = &archive;
    progress.jobs = jobs;
    progress.stop_after_yields = stop_after_yields;
    outcome result;
    try {
        result.counts = extract_files(archive, chosen, out, progress, jobs);
    } catch (const std::runtime_error& error) {
        result.error = relative(error.what(), out);
    }
    result.events = progress.events;
    result.disk = read_tree(out);
    result.top_names = names_in(out);
    return result;
}

TEST_P(ParallelRun, ChosenFilesComeOutTheSameWithWorkers)
{
    sga_test::ArchiveSpec recipe = busy_archive(GetParam());
    const outcome whole = run_files(sga_test::build_archive(recipe), 1);
    EXPECT_EQ(whole.error, "(no error)");
    EXPECT_EQ(whole.counts.files, 21u);
    expect_same(whole, run_files(sga_test::build_archive(recipe), 3), 3);

    const outcome stopped = run_files(sga_test::build_archive(recipe), 1, 8);
    EXPECT_TRUE(stopped.counts.stopped);
    EXPECT_EQ(stopped.counts.files, 7u);
    expect_same(stopped, run_files(sga_test::build_archive(recipe), 3, 8), 3);

    recipe.entry_points[0].root.dirs[0].files[2].storage = Storage::zlib;
    recipe.entry_points[0].root.dirs[0].files[2].packed = sga_test::to_bytes("not zlib");
    const sga_test::BuiltArchive damaged = sga_test::build_archive(recipe);
    const outcome single = run_files(damaged, 1);
    EXPECT_EQ(single.error, "Could not fully decompress data of data/14");
    expect_same(single, run_files(damaged, 3), 3);
}

INSTANTIATE_TEST_SUITE_P(
    AllVersions, ParallelRunErrors,
    ::testing::Combine(::testing::ValuesIn(sga_test::supported_versions),
                       ::testing::ValuesIn(middle_errors)),
    [](const auto& info) {
        return std::get<1>(info.param).name + std::string("V") +
               std::to_string(std::get<0>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(AllVersions, ParallelRun,
                         ::testing::ValuesIn(sga_test::supported_versions));

} // namespace

namespace {

// The window's way to run: the run on a thread of its own (with its workers), its counters read
// from another while it goes, and a stop asked for from there. What is read only grows, ends at
// the plan's totals, and a stopped run leaves exactly the files it counted.
TEST(CountedRun, IsReadAndStoppedFromAnotherThread)
{
    sga_test::DirSpec root;
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i)
        root.files.push_back({.name = "f" + std::to_string(10000 + i),
                              .content = pattern(700, static_cast<unsigned>(i)),
                              .storage = i % 2 ? Storage::zlib : Storage::stored});
    const auto archive =
        open_built(sga_test::build_archive({.entry_points = {{.name = "e", .root = root}}}));
    const void* entry = child_directory(*archive, nullptr, "e");
    const run_plan plan = plan_directory_run(*archive, entry, std::string(), std::string(), false);
    ASSERT_EQ(plan.files, std::uint64_t{count});

    for (const bool stop : {false, true}) {
        scratch_dir out;
        counted_progress progress;
        extract_counts counts;
        std::atomic<bool> finished{false};
        std::thread run([&] {
            counts = extract_directory(*archive, entry, out.path(), progress, 4);
            finished = true;
        });
        counted_progress::snapshot last;
        while (!finished) {
            const counted_progress::snapshot now = progress.read();
            EXPECT_GE(now.files, last.files);
            EXPECT_GE(now.bytes, last.bytes);
            EXPECT_LE(now.bytes, plan.bytes);
            if (stop && now.files >= 10)
                progress.request_stop();
            last = now;
            std::this_thread::yield();
        }
        run.join();
        const counted_progress::snapshot end = progress.read();
        EXPECT_EQ(end.files, counts.files);
        EXPECT_EQ(end.bytes, counts.bytes);
        EXPECT_EQ(names_in(out.path()).size(), counts.files) << "no temporary, nothing more";
        if (stop) {
            EXPECT_TRUE(counts.stopped);
            EXPECT_LT(counts.files, plan.files);
        } else {
            EXPECT_EQ(end.bytes, plan.bytes);
            EXPECT_EQ(end.current, L"f" + std::to_wstring(10000 + count - 1));
        }
    }
}

} // namespace
