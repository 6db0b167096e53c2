// The merged view's search thread: every archive searched, the newest request winning, another
// view replacing the indexes, and the worker ending while it builds them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core_test_util.h"
#include "merged/merged_search_worker.h"

namespace {

using namespace core_test;
using namespace std::chrono_literals;
using sga_test::DirSpec;
using sga_test::FileSpec;

// Builds the archive in memory, with the names directly below the entry point Main and one byte of
// content each, since the searches here look at names.
std::shared_ptr<Archive> archive_of(const std::vector<std::string>& names)
{
    DirSpec root;
    for (const std::string& name : names)
        root.files.push_back(FileSpec{.name = name, .content = {'x'}});
    sga_test::ArchiveSpec recipe;
    recipe.entry_points = {{"Main", root}};
    return open_built(sga_test::build_archive(recipe));
}

// Members are named by position, m0.sga, m1.sga and so on, and later ones override earlier ones,
// so a test can tell from the name which list a hit came from.
std::shared_ptr<const MergedArchive> merged_of(const std::vector<std::vector<std::string>>& names)
{
    std::vector<member_archive> members;
    for (std::size_t i = 0; i < names.size(); ++i)
        members.push_back({"m" + std::to_string(i) + ".sga", archive_of(names[i])});
    return std::make_shared<const MergedArchive>(std::move(members));
}

// Collects results handed over by the worker and lets a test wait for one of them. The sink holds
// a plain pointer to this object, so it must outlive the worker; the tests declare it first for
// that reason.
class Deliveries {
public:
    merged_search_worker::deliver_function sink()
    {
        return [this](merged_search_results results) {
            // The lock guards the list against the waiting test, which may be reading it on
            // another thread.
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(results));
            changed_.notify_all();
        };
    }
    std::optional<merged_search_results> wait_for(std::uint64_t generation)
    {
        std::unique_lock lock(mutex_);
        std::optional<merged_search_results> found;
        // The condition is checked before sleeping, so a result that arrived earlier is found at
        // once. After 10 seconds without it the result stays empty, and the test fails instead of
        // hanging.
        changed_.wait_for(lock, 10s, [&] {
            for (const merged_search_results& r : received_)
                if (r.generation == generation)
                    found = r;
            return found.has_value();
        });
        // Returned as a copy, because later deliveries may move the elements of the list.
        return found;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<merged_search_results> received_;
};

TEST(MergedSearchWorker, FindsEveryOccurrenceAndTheNewestRequestWins)
{
    Deliveries delivered;
    merged_search_worker worker(delivered.sink());
    worker.set_archive(merged_of({{"red.txt", "blue.txt"}, {"RED.TXT"}}));
    // Requests that overtake each other: the last one is answered.
    std::uint64_t last = 0;
    // Each request returns its own number. Earlier ones may be answered or dropped depending on
    // timing, so the test waits for the last number alone.
    for (const wchar_t* text : {L"b", L"bl", L"x", L"red"})
        last = worker.request(text);
    const auto results = delivered.wait_for(last);
    ASSERT_TRUE(results);
    // red.txt in m0.sga and RED.TXT in m1.sga both match, in archive order; blue.txt does not.
    ASSERT_EQ(results->hits.size(), 2u);
    EXPECT_EQ(results->index->path(results->hits[0]), "Main/red.txt");
    EXPECT_EQ(results->index->from(results->hits[1]), "m1.sga");
    // Each occurrence's own file: the overridden one first.
    ASSERT_EQ(results->handles.size(), 2u);
    // Handles run parallel to hits: position i in one belongs to position i in the other.
    EXPECT_EQ(results->handles[0], results->index->handle(results->hits[0]));
    EXPECT_EQ(results->index->archive().holders(results->handles[1]),
              (std::vector<const void*>{results->handles[0], results->handles[1]}));

    // Another view: its own names.
    worker.set_archive(merged_of({{"green.txt"}}));
    // Waiting for the number of this new request keeps a late answer about the previous archives
    // from being mistaken for it.
    const auto other = delivered.wait_for(worker.request(L"green"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->hits.size(), 1u);
}

TEST(MergedSearchWorker, EndsWhileBuildingLargeIndexes)
{
    std::vector<std::string> names;
    // Three archives of 20000 names make 60000 occurrences to index, so that the worker is likely
    // to be still busy when it is ended.
    for (int i = 0; i < 20000; ++i)
        names.push_back("file" + std::to_string(i) + ".dat");
    Deliveries delivered;
    // Held by pointer so that the test chooses the moment of destruction, while the receiver of
    // the results still exists.
    auto worker = std::make_unique<merged_search_worker>(delivered.sink());
    worker->set_archive(merged_of({names, names, names}));
    worker->prepare();
    // The answer is deliberately not awaited: a request is left pending while the worker is being
    // destroyed.
    worker->request(L"file1");
    worker.reset(); // must not hang or touch what is gone
}

} // namespace
