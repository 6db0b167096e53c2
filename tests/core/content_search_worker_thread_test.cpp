// The content search's thread: rows in archive order handed over while later files are read,
// a pattern choosing the files, a newer request or a stop ending the older search, many
// archives as one, the row limit, and the worker ending in the middle of a long search.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core_test_util.h"
#include "merged/content_search_worker.h"
#include "testsupport/zeros_stream.h"

namespace {

using namespace core_test;
using namespace std::chrono_literals;
using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;

// Drives content_search_worker against archives built by the tests and checks the rows, counts and
// end state it hands over. The helpers at the top turn a tree of files into an open archive.
// Updates connects the two threads: its callback raises a flag, and the test's thread then takes
// one waiting update and keeps it. Each test picks out the updates carrying the generation number
// that request() returned and flattens them to rows or short strings. An Updates object has to be
// created before its worker and outlive it, and watch() has to run before any update is taken.
FileSpec text_file(const std::string& name, const std::string& content,
                   Storage storage = Storage::zlib)
{
    return FileSpec{.name = name,
                    .content = sga_test::byte_buffer(content.begin(), content.end()),
                    .storage = storage};
}

// Wraps one tree in a version 7 archive with a single entry point. The entry point's name becomes
// the first part of each row's path, which is why the expected rows start with "Main/" or "Data/".
std::shared_ptr<Archive> archive_of(DirSpec root, const std::string& entry = "Main")
{
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points = {{entry, std::move(root)}};
    return open_built(sga_test::build_archive(recipe));
}

// Main/{a.txt, b.bin, c.txt, damaged.txt, sub/{d.lua}}
std::shared_ptr<Archive> mixed_archive()
{
    // The text holds the searched word, but the recorded size is 1000 instead of 7. Reading must
    // fail, so the file gives an unreadable row and no hit.
    FileSpec damaged = text_file("damaged.txt", "needle\n");
    damaged.size = 1000;
    // Stored rather than compressed, so that one search meets both storage kinds.
    DirSpec sub{.name = "sub", .files = {text_file("d.lua", "-- needle\n", Storage::stored)}};
    // a.txt mixes a CRLF, a leading tab and a last line without a newline; the rows must show none
    // of that white space and still count three lines. The length 10 for b.bin is needed because
    // the text starts with NUL and would otherwise be cut to nothing: two NULs, six letters, one
    // NUL and the literal's own terminator.
    return archive_of(DirSpec{.files = {text_file("a.txt", "one needle\r\ntwo\n\tneedle three"),
                                        text_file("b.bin", std::string("\0\0needle\0", 10)),
                                        text_file("c.txt", "nothing here\n"), damaged},
                              .dirs = {sub}});
}

std::shared_ptr<Archive> slow_archive(int count)
{
    return archive_of(sga_test::slow_search_tree(count));
}

// Takes the worker's updates on the test's thread whenever the worker says they are ready, as
// the window takes them on its own.
class Updates {
public:
    // The returned function keeps a pointer to this object, so the worker must be destroyed first.
    // Declaring the Updates before the worker in each test gives that order.
    content_search_worker::ready_function ready()
    {
        return [this] {
            // Setting the flag under the lock keeps a signal from slipping in between the waiting
            // thread's check of the flag and its going to sleep.
            std::lock_guard lock(mutex_);
            ready_ = true;
            changed_.notify_all();
        };
    }

    // Separate from construction because the worker needs ready() before it exists itself. The
    // pointer does not own the worker and must not be used for taking once the worker is gone.
    void watch(content_search_worker& worker) { worker_ = &worker; }

    // Every update of `generation` up to and including its last; empty if it did not come.
    std::vector<content_search_update> finished(std::uint64_t generation)
    {
        pump([&] {
            const auto mine = of(generation);
            return !mine.empty() && mine.back().finished;
        });
        const auto mine = of(generation);
        // Looked at again after pumping, because the wait may have run out with a part of the
        // updates in hand. Returning nothing then lets a caller's check for an empty result report
        // the timeout.
        return mine.empty() || !mine.back().finished ? std::vector<content_search_update>()
                                                     : mine;
    }

    // Takes updates until one of `generation` brought a row.
    bool first_row(std::uint64_t generation)
    {
        // The condition is tested before the first wait, so a row received earlier counts too.
        // False means that the time ran out.
        return pump([&] {
            for (const content_search_update& u : of(generation))
                if (!u.rows.empty())
                    return true;
            return false;
        });
    }

    // Gives copies in the order of arrival. The result may be empty, so callers use back() only
    // after a wait has shown that an update of this generation came.
    std::vector<content_search_update> of(std::uint64_t generation) const
    {
        std::vector<content_search_update> mine;
        for (const content_search_update& u : received_)
            if (u.generation == generation)
                mine.push_back(u);
        return mine;
    }

    // Takes whatever waits, once.
    void take()
    {
        // A signal does not promise an update: the worker may have nothing waiting by the time it
        // is asked, and then nothing is recorded.
        if (auto update = worker_->take())
            received_.push_back(std::move(*update));
    }

private:
    // Alternates between testing the condition, waiting for a signal and taking one update, until
    // the condition holds or the time is up.
    bool pump(const std::function<bool()>& done)
    {
        // One deadline for the whole loop, so a steady flow of updates that never meets the
        // condition cannot prolong the wait.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            {
                std::unique_lock lock(mutex_);
                if (!changed_.wait_until(lock, until, [&] { return ready_; }))
                    return done();
                // Cleared before taking, not after. A signal that arrives during take() then
                // raises the flag again and earns another round; clearing it afterwards could
                // erase that signal and leave its update lying until the deadline.
                ready_ = false;
            }
            // Runs with mutex_ released, so the callback can raise the flag while an update is
            // being taken.
            take();
        }
        return true;
    }

    content_search_worker* worker_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false; // guarded by mutex_
    // Needs no lock, since only the test's thread adds to it or reads it.
    std::vector<content_search_update> received_;
};

// Joins the batches in the order they came, so a row's index here does not depend on how the
// worker split the rows into updates.
std::vector<content_search_row> rows_of(const std::vector<content_search_update>& updates)
{
    std::vector<content_search_row> rows;
    for (const content_search_update& u : updates)
        rows.insert(rows.end(), u.rows.begin(), u.rows.end());
    return rows;
}

// "path:line:text", "path: binary" or "path: unreadable".
std::vector<std::string> described(const std::vector<content_search_row>& rows)
{
    std::vector<std::string> out;
    for (const content_search_row& row : rows) {
        // A kind without a case here would add no string, and the result would be shorter than the
        // rows.
        switch (row.what) {
        case content_search_row::kind::line:
            out.push_back(row.path + ":" + std::to_string(row.line) + ":" + row.text);
            break;
        case content_search_row::kind::binary:
            out.push_back(row.path + ": binary");
            break;
        case content_search_row::kind::unreadable:
            out.push_back(row.path + ": unreadable");
            break;
        }
    }
    return out;
}

TEST(ContentSearchWorker, RowsComeInArchiveOrderWithTheirFiles)
{
    const std::shared_ptr<Archive> archive = mixed_archive();
    // The same expectations apply to one job and to four, so the number of jobs must not change
    // the order of the rows.
    for (const unsigned jobs : {1u, 4u}) {
        Updates updates;
        content_search_worker worker(updates.ready(), jobs);
        updates.watch(worker);
        worker.set_archive(archive);
        const std::uint64_t mine = worker.request({content_query{"needle"}, ""});
        const std::vector<content_search_update> got = updates.finished(mine);
        ASSERT_FALSE(got.empty()) << jobs;

        const std::vector<content_search_row> rows = rows_of(got);
        EXPECT_EQ(described(rows),
                  (std::vector<std::string>{"Main/a.txt:1:one needle", "Main/a.txt:3:needle three",
                                            "Main/b.bin: binary", "Main/damaged.txt: unreadable",
                                            "Main/sub/d.lua:1:-- needle"}))
            << jobs;
        // The failure message is left out of the described form, so it is checked here for naming
        // the damaged file.
        EXPECT_NE(rows[3].text.find("damaged.txt"), std::string::npos) << rows[3].text;
        // Each row names its file in the archive, for going to it.
        const void* main = archive->directories(nullptr).at(0);
        const void* sub = find_directory(*archive, main, {"sub"});
        EXPECT_EQ(rows[0].file, find_file(*archive, main, "a.txt"));
        EXPECT_EQ(rows[4].file, find_file(*archive, sub, "d.lua"));
        const content_search_scope& scope = *got.back().scope;
        // The chain runs from the entry point down to the directory that holds the file.
        EXPECT_EQ(scope.directory_chain(rows[4].member, rows[4].position),
                  (std::vector<const void*>{main, sub}));
        EXPECT_EQ(scope.from(rows[4].member), "");

        const content_search_update& last = got.back();
        EXPECT_EQ(last.files_total, 5u);
        EXPECT_EQ(last.files_done, 5u);
        // The four hits are two lines of a.txt, the one binary row and one line of d.lua, spread
        // over three files. The damaged file counts as done and as a failure, but not as a hit.
        EXPECT_EQ(last.hits, 4u);
        EXPECT_EQ(last.matching_files, 3u);
        EXPECT_EQ(last.failures, 1u);
        EXPECT_FALSE(last.limited);
        EXPECT_EQ(last.error, "");
    }
}

TEST(ContentSearchWorker, APatternChoosesTheFilesAndSaysWhenItChoosesNone)
{
    Updates updates;
    content_search_worker worker(updates.ready());
    updates.watch(worker);
    worker.set_archive(mixed_archive());
    // "a.t" has no wildcard and still finds a.txt, so it matches a part of the name. The flag
    // beside "NEEDLE" makes the search ignore case; without it the *.txt case has no hits, yet the
    // damaged file still gives its row among the three files chosen. A pattern that chooses no
    // file still ends with a finished update, which carries the error.
    const struct {
        std::string pattern;
        content_query query;
        std::vector<std::string> rows;
        std::size_t files;
        std::string error;
    } cases[] = {
        {"*.lua", {"needle"}, {"Main/sub/d.lua:1:-- needle"}, 1, ""},
        {"a.t", {"NEEDLE", true}, {"Main/a.txt:1:one needle", "Main/a.txt:3:needle three"}, 1,
         ""},
        {"*.txt", {"NEEDLE"}, {"Main/damaged.txt: unreadable"}, 3, ""},
        {"*.png", {"needle"}, {}, 0, "No file matches *.png"},
    };
    for (const auto& c : cases) {
        const auto got = updates.finished(worker.request({c.query, c.pattern}));
        ASSERT_FALSE(got.empty()) << c.pattern;
        EXPECT_EQ(described(rows_of(got)), c.rows) << c.pattern;
        EXPECT_EQ(got.back().files_total, c.files) << c.pattern;
        EXPECT_EQ(got.back().error, c.error) << c.pattern;
    }
}

TEST(ContentSearchWorker, ANewerRequestOrAStopEndsTheOlderSearch)
{
    Updates updates;
    content_search_worker worker(updates.ready());
    updates.watch(worker);
    worker.set_archive(slow_archive(16));

    // The first row is there to take while the large files are still being read.
    const std::uint64_t older = worker.request({content_query{"needle"}, ""});
    ASSERT_TRUE(updates.first_row(older));
    EXPECT_FALSE(updates.of(older).back().finished);
    // Rows it finds while nobody takes them wait; a newer request drops them, and the older
    // search never finishes.
    std::this_thread::sleep_for(1500ms);
    const std::uint64_t newer = worker.request({content_query{"the end"}, "last.txt"});
    const auto got = updates.finished(newer);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(described(rows_of(got)), (std::vector<std::string>{"Main/last.txt:1:needle at the end"}));
    const auto overtaken = updates.of(older);
    // The pause gave the older search time to find more rows. That just the first one is here
    // shows that the waiting rows were dropped and not delivered late.
    EXPECT_EQ(described(rows_of(overtaken)),
              (std::vector<std::string>{"Main/first.txt:1:needle at the start"}));
    EXPECT_FALSE(overtaken.back().finished);

    // A stop: nothing more of that search, and the next one runs as usual.
    const std::uint64_t stopped = worker.request({content_query{"needle"}, ""});
    ASSERT_TRUE(updates.first_row(stopped));
    worker.cancel();
    const std::uint64_t after = worker.request({content_query{"start"}, "first.txt"});
    ASSERT_FALSE(updates.finished(after).empty());
    // Waiting for the later search first gives a stray update of the stopped one the chance to
    // arrive and be noticed.
    for (const content_search_update& u : updates.of(stopped))
        EXPECT_FALSE(u.finished);
}

TEST(ContentSearchWorker, ManyArchivesAsOneAreSearchedArchiveByArchive)
{
    DirSpec base{.files = {text_file("readme.txt", "needle in the base\n"),
                           text_file("only.txt", "needle only here\n")}};
    // Differs from the base's file in case alone, so the merged archive treats it as an override.
    // The search must report both files all the same.
    DirSpec patch{.files = {text_file("README.TXT", "needle patched\n")}};
    std::vector<member_archive> members{{"base.sga", archive_of(base, "Data")},
                                        {"patch/fix.sga", archive_of(patch, "Data")}};
    const auto merged = std::make_shared<MergedArchive>(std::move(members));

    Updates updates;
    content_search_worker worker(updates.ready());
    updates.watch(worker);
    worker.set_archive(merged);
    const auto got = updates.finished(worker.request({content_query{"needle"}, ""}));
    ASSERT_FALSE(got.empty());
    const std::vector<content_search_row> rows = rows_of(got);
    ASSERT_EQ(described(rows),
              (std::vector<std::string>{"Data/readme.txt:1:needle in the base",
                                        "Data/only.txt:1:needle only here",
                                        "Data/README.TXT:1:needle patched"}));
    const content_search_scope& scope = *got.back().scope;
    EXPECT_EQ(scope.from(rows[0].member), "base.sga");
    EXPECT_EQ(scope.from(rows[2].member), "patch/fix.sga");
    EXPECT_EQ(got.back().files_total, 3u);
    // Each row's file is the one its own archive holds, though the patch overrides the base.
    EXPECT_EQ(merged->archive_of(rows[0].file), 0u);
    EXPECT_EQ(merged->archive_of(rows[2].file), 1u);
    EXPECT_EQ(merged->holders(rows[2].file), (std::vector<const void*>{rows[0].file, rows[2].file}));
    const void* data = merged->directories(nullptr).at(0);
    // The chain is made of the merged archive's own directories, not the patch's, and ends at Data
    // because the file lies directly in it.
    EXPECT_EQ(scope.directory_chain(rows[2].member, rows[2].position),
              (std::vector<const void*>{data}));
}

TEST(ContentSearchWorker, StopsAtTheRowLimitAndSaysSo)
{
    std::string many;
    // Fifty lines more than the limit, numbered from 0, so the last row that is kept must carry
    // the number row_limit - 1. The match in more.txt must add nothing.
    for (std::size_t i = 0; i < content_search_worker::row_limit + 50; ++i)
        many += "needle " + std::to_string(i) + "\n";
    Updates updates;
    content_search_worker worker(updates.ready());
    updates.watch(worker);
    worker.set_archive(archive_of(DirSpec{.files = {text_file("many.txt", many),
                                                    text_file("more.txt", "needle\n")}}));
    const auto got = updates.finished(worker.request({content_query{"needle"}, ""}));
    ASSERT_FALSE(got.empty());
    const std::vector<content_search_row> rows = rows_of(got);
    ASSERT_EQ(rows.size(), content_search_worker::row_limit);
    EXPECT_EQ(rows.back().text, "needle " + std::to_string(content_search_worker::row_limit - 1));
    EXPECT_TRUE(got.back().limited);
}

TEST(ContentSearchWorker, EndsInTheMiddleOfALongSearch)
{
    Updates updates;
    // Held by pointer so that the test can destroy it while a search is running.
    auto worker = std::make_unique<content_search_worker>(updates.ready());
    updates.watch(*worker);
    worker->set_archive(slow_archive(16));
    const std::uint64_t mine = worker->request({content_query{"needle"}, ""});
    ASSERT_TRUE(updates.first_row(mine));
    const auto start = std::chrono::steady_clock::now();
    worker.reset(); // must neither hang nor deliver afterwards
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "a generous bound";
    // Only looks at what was received earlier. Taking anything now would go through a pointer to
    // the destroyed worker.
    for (const content_search_update& u : updates.of(mine))
        EXPECT_FALSE(u.finished);
}

} // namespace
