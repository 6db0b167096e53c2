// The search thread: newest request wins, another archive replaces the index, and the worker
// ends cleanly while it builds a large index.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core_test_util.h"
#include "search/search_worker.h"

namespace {

using namespace core_test;
using namespace std::chrono_literals;
using sga_test::DirSpec;
using sga_test::FileSpec;

std::shared_ptr<Archive> archive_of(const std::vector<std::string>& names)
{
    DirSpec root;
    for (const std::string& name : names)
        root.files.push_back(FileSpec{.name = name, .content = {'x'}});
    sga_test::ArchiveSpec recipe;
    recipe.entry_points = {{"Main", root}};
    return open_built(sga_test::build_archive(recipe));
}

// Everything delivered, kept for the test's thread.
class Deliveries {
public:
    search_worker::deliver_function sink()
    {
        return [this](search_results results) {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(results));
            changed_.notify_all();
        };
    }
    // The results of request `generation`, waiting for them; fails the test after a while.
    std::optional<search_results> wait_for(std::uint64_t generation)
    {
        std::unique_lock lock(mutex_);
        std::optional<search_results> found;
        changed_.wait_for(lock, 10s, [&] {
            for (const search_results& r : received_)
                if (r.generation == generation)
                    found = r;
            return found.has_value();
        });
        return found;
    }
    std::vector<search_results> all()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<search_results> received_;
};

std::vector<std::string> paths(const search_results& results)
{
    std::vector<std::string> out;
    for (const std::uint32_t hit : results.hits)
        out.push_back(results.index->path(hit));
    return out;
}

TEST(SearchWorker, TheNewestRequestIsAnsweredAndEveryAnswerFitsItsText)
{
    Deliveries deliveries;
    search_worker worker(deliveries.sink());
    worker.set_archive(archive_of({"alpha.txt", "beta.txt", "alphabet.dds", "gamma.txt"}));
    std::uint64_t last = 0;
    for (const wchar_t* text : {L"a", L"al", L"alp", L"alph", L"alpha", L"alphab"})
        last = worker.request(text);
    const auto final = deliveries.wait_for(last);
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(final->text, L"alphab");
    EXPECT_EQ(paths(*final), (std::vector<std::string>{"Main/alphabet.dds"}));
    // Overtaken requests may or may not have been answered; what was answered is right.
    for (const search_results& r : deliveries.all()) {
        for (const std::string& path : paths(r))
            EXPECT_NE(path.find(std::string(r.text.begin(), r.text.end())), std::string::npos);
        EXPECT_LE(r.generation, last);
    }
}

TEST(SearchWorker, AnotherArchiveIsSearchedAfterItIsSet)
{
    Deliveries deliveries;
    search_worker worker(deliveries.sink());
    worker.set_archive(archive_of({"one.txt"}));
    auto first = deliveries.wait_for(worker.request(L"txt"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(paths(*first), (std::vector<std::string>{"Main/one.txt"}));

    worker.set_archive(archive_of({"two.txt", "three.txt"}));
    worker.prepare(); // the index is built ahead; the request then uses it
    auto second = deliveries.wait_for(worker.request(L"t"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(paths(*second), (std::vector<std::string>{"Main/two.txt", "Main/three.txt"}));
    // The first results still read their own archive.
    EXPECT_EQ(paths(*first), (std::vector<std::string>{"Main/one.txt"}));
}

TEST(SearchWorker, EndingWhileTheIndexIsBuiltDeliversNothing)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200000; ++i)
        names.push_back("file" + std::to_string(i) + ".bin");
    const std::shared_ptr<Archive> big = archive_of(names);
    Deliveries deliveries;
    {
        search_worker worker(deliveries.sink());
        worker.set_archive(big);
        worker.request(L"file1");
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(deliveries.all().empty());
}

} // namespace
