// Figure 6: Find over 100k and 1M names: building the index once, then each key press.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "archive/open_archive.h"
#include "archives.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "search/search_index.h"
#include "search/search_match.h"
#include "timing.h"

namespace {

// One key press as the window's worker answers it: from the previous results when the text
// extends the previous text, from the whole index otherwise.
struct typist {
    const search_index& index;
    std::optional<search_query> last;
    std::vector<std::uint32_t> hits;

    double press(const std::wstring& text)
    {
        const auto start = bench_clock::now();
        const search_query query(text);
        const bool narrow = last && query.refines(*last);
        hits = *search_files(index, query, narrow ? &hits : nullptr);
        last = query;
        return seconds_since(start);
    }
};

struct measured {
    double build = 0;       // median seconds to build the index
    double first_key = 0;   // median of the first key press of a word (whole index)
    double worst_key = 0;   // the slowest key press, median over rounds
    double glob = 0;        // "*7.dat", whole index
    double path = 0;        // "d12/f", matched against whole paths
    std::size_t names = 0;
};

measured measure(const std::string& path, int rounds)
{
    std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + path);
    const std::shared_ptr<Archive> archive = open_archive(std::move(file));

    std::vector<double> builds, firsts, worsts, globs, paths;
    std::unique_ptr<search_index> index;
    for (int r = 0; r < rounds; ++r) {
        const auto start = bench_clock::now();
        index = std::make_unique<search_index>(*archive);
        builds.push_back(seconds_since(start));

        typist t{*index, {}, {}};
        const std::wstring word = L"f12345";
        double worst = 0;
        for (std::size_t n = 1; n <= word.size(); ++n) {
            const double seconds = t.press(word.substr(0, n));
            if (n == 1)
                firsts.push_back(seconds);
            worst = std::max(worst, seconds);
        }
        worsts.push_back(worst);
        typist g{*index, {}, {}};
        globs.push_back(g.press(L"*7.dat"));
        typist p{*index, {}, {}};
        paths.push_back(p.press(L"d12/f"));
    }
    return {median(builds), median(firsts), median(worsts), median(globs), median(paths),
            index->size()};
}

} // namespace

void figure_search(const scratch_dir& scratch)
{
    const struct {
        const char* label;
        std::uint32_t files;
        int rounds;
    } subjects[] = {{"100k", 100000, 11}, {"1M", 1000000, 5}};
    for (const auto& s : subjects) {
        const std::string path = scratch / "search.sga";
        write_listing_archive(path, s.files);
        const measured m = measure(path, s.rounds);
        std::remove(path.c_str());
        const double slowest = std::max({m.worst_key, m.glob, m.path});
        std::printf("6. find in %s names (median of %d): index %.0f ms once; key press: first "
                    "%.1f ms, slowest of a word %.1f ms, glob %.1f ms, path %.1f ms "
                    "(goal < 300 ms: %s)\n",
                    s.label, s.rounds, m.build * 1e3, m.first_key * 1e3, m.worst_key * 1e3,
                    m.glob * 1e3, m.path * 1e3, verdict(slowest < 0.3));
        std::fflush(stdout);
    }
}
