// Deep hierarchies and long names that cost little to store: searching and listing them stays
// within a time and memory bound that their size in the archive sets, not the square of it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core_test_util.h"
#include "extract/tree_walk.h"
#include "search/search_index.h"
#include "search/search_match.h"
#include "testsupport/hostile_trees.h"

namespace {

using namespace core_test;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// In a child process: a few hundred MB of address space (where a sanitizer's shadow memory
// allows a bound) and a minute of wall time, then `check`. The archives below took gigabytes,
// or ten minutes, before the bound was kept.
template <typename Check>
[[noreturn]] void run_bounded(Check check)
{
    // Under a sanitizer the address space stays unlimited, because shadow memory alone reserves
    // far more than 400 MiB; the longer alarm is then the bound that remains.
    if (!sanitized) {
        // 400 << 20 is 419,430,400 bytes, for the soft and the hard limit alike. A C++ allocation
        // that no longer fits throws std::bad_alloc, which the handler below turns into a failure
        // text.
        const rlimit space{400ull << 20, 400ull << 20};
        ::setrlimit(RLIMIT_AS, &space);
    }
    ::alarm(sanitized ? 180 : 60);
    std::string failure;
    try {
        failure = check();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.substr(0, 300).c_str());
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so the message is
    // pushed out first.
    std::fflush(stderr);
    std::_Exit(failure.empty() ? 0 : 1);
}

// The check runs in a child process, so its limits do not touch the other tests. A child killed by
// SIGALRM has not exited with code 0 and fails the expectation; the empty pattern accepts whatever
// was printed.
template <typename Check>
void within_bounds(Check check)
{
    EXPECT_EXIT(run_bounded(check), testing::ExitedWithCode(0), "");
}

// Returns an empty string on success and a message otherwise, the convention run_bounded turns
// into an exit code. The last hit alone has its path checked; the others are covered by the count.
std::string hits_text(const search_index& index, const std::wstring& text, std::size_t expected,
                      const std::string& expected_last_tail)
{
    const auto hits = search_files(index, search_query(text));
    if (!hits || hits->size() != expected)
        return "wrong number of hits for a query";
    // Must come before back(), which is undefined on an empty list.
    if (expected == 0)
        return {};
    const std::string path = index.path(hits->back());
    // The message keeps the last 80 characters, since a path here can exceed a million.
    if (!path.ends_with(expected_last_tail))
        return "unexpected last hit " + path.substr(path.size() > 80 ? path.size() - 80 : 0);
    return {};
}

class quiet_listing : public tree_visitor {
public:
    void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        ++directories;
    }
    // With 1200 levels of 1001 characters, the paths of all levels together would come to about
    // 721 million characters, the quadratic cost this test guards against.
    bool wants_directory_paths() const override { return false; }
    void file(const void*, const std::string& path, const std::wstring&) override
    {
        last = path;
    }
    std::size_t directories = 0;
    std::string last;
};

TEST(DepthBounds, DeepChainSharingOneLongNameIsSearchedAndListed)
{
    within_bounds([]() -> std::string {
        constexpr unsigned levels = 1200;
        constexpr std::size_t name_length = 1000;
        const auto archive =
            open_built(sga_test::build_archive(sga_test::deep_shared_name_tree(levels, name_length)));
        const search_index index(*archive);
        if (index.size() != 1 || index.directory_count() != levels + 1)
            return "the index does not hold the chain";
        const std::string path = index.path(0);
        // "Deep" gives 4 characters, each level a slash and 1000 letters, "/bottom.dds" the last
        // 11: 4 + 1200 * 1001 + 11 = 1,201,215.
        if (path.size() != 4 + levels * (name_length + 1) + 11 || !path.starts_with("Deep/ddd"))
            return "the path is not put together from every level";
        if (index.directory_chain(0).size() != levels + 1)
            return "the chain is cut";
        for (const auto& failure :
             {hits_text(index, L"*.dds", 1, "d/bottom.dds"), hits_text(index, L"bottom", 1, "/bottom.dds"),
              hits_text(index, L"d/bottom.dds", 1, "/bottom.dds"),
              hits_text(index, L"*d/d*d/bottom.dds", 1, "/bottom.dds"),
              hits_text(index, L"deep/*/bottom.dds", 1, "/bottom.dds"),
              hits_text(index, L"deep/d/*", 0, ""), hits_text(index, L"*x*/*.dds", 0, "")})
            if (!failure.empty())
                return failure;

        quiet_listing listing;
        walk_tree(*archive, nullptr, listing);
        // The walk reports 1202 directories, one more than the 1201 the index counts for the same
        // archive.
        if (listing.directories != levels + 2 || listing.last != path)
            return "the listing does not reach the bottom";
        return {};
    });
}

TEST(DepthBounds, NamesFullOfSlashesAreMatchedInLinearTime)
{
    within_bounds([]() -> std::string {
        const auto archive =
            open_built(sga_test::build_archive(sga_test::slash_name_tree(100, 50000)));
        const search_index index(*archive);
        if (index.size() != 101)
            return "the index does not hold every file";
        // The two queries expecting no hits are the costly ones: with several stars and no match,
        // a matcher that retries every split of the name would go far beyond linear time.
        for (const auto& failure :
             {hits_text(index, L"*/*.dds", 1, "Slash/last.dds"),
              hits_text(index, L"*/a/x.txt", 100, "a/a/x.txt"),
              hits_text(index, L"slash/a/a/?/*", 100, "a/x.txt"),
              hits_text(index, L"a/a/x.", 100, "a/x.txt"), hits_text(index, L"*a/b*", 0, ""),
              hits_text(index, L"*a*a*a*b", 0, "")})
            if (!failure.empty())
                return failure;
        return {};
    });
}

} // namespace
