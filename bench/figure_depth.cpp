// Figure 8: archives that are cheap to store and expensive to walk naively: a chain of 1200
// directories sharing one name of 1000 bytes, and 100 files named 50,000 times "a/". Each is
// searched and listed in a child process, whose peak memory is the figure's other half.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "archive/name_text.h"
#include "archive/open_archive.h"
#include "child_process.h"
#include "extract/tree_walk.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "search/search_index.h"
#include "search/search_match.h"
#include "testsupport/hostile_trees.h"
#include "timing.h"

namespace {

class counting_visitor final : public tree_visitor {
public:
    void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                   const item_range&) override
    {
    }
    bool wants_directory_paths() const override { return false; }
    void file(const void*, const std::string& path, const std::wstring&) override
    {
        bytes += path.size();
    }
    // Names with '/' are damage to extraction; a listing shows their placeholders.
    void damaged(walk_damage, const std::string&, const std::string&) override {}
    std::size_t bytes = 0;
};

} // namespace

// The child role: index, one glob of names, one of paths, and a listing walk; prints the four
// times in milliseconds and the peak resident memory in KiB.
int depth_child(const char* path, const char* name_glob, const char* path_glob)
{
    std::shared_ptr<File> file = open_mapped_file(path);
    if (!file)
        return 2;
    const std::shared_ptr<Archive> archive = open_archive(std::move(file));
    auto start = bench_clock::now();
    const search_index index(*archive);
    const double build = seconds_since(start);
    start = bench_clock::now();
    const auto names = search_files(index, search_query(name_text(std::string_view(name_glob))));
    const double by_name = seconds_since(start);
    start = bench_clock::now();
    const auto paths = search_files(index, search_query(name_text(std::string_view(path_glob))));
    const double by_path = seconds_since(start);
    start = bench_clock::now();
    counting_visitor listing;
    walk_tree(*archive, nullptr, listing);
    const double list = seconds_since(start);
    if (names->empty() || paths->empty() || listing.bytes == 0)
        return 3;
    std::printf("%.1f %.1f %.1f %.1f %ld\n", build * 1e3, by_name * 1e3, by_path * 1e3, list * 1e3,
                own_peak_rss_kib());
    return 0;
}

void figure_depth(const scratch_dir& scratch)
{
    const struct {
        const char* label;
        sga_test::ArchiveSpec recipe;
        const char* name_glob;
        const char* path_glob;
    } subjects[] = {
        {"1200 levels x 1000-byte name", sga_test::deep_shared_name_tree(1200, 1000), "*.dds",
         "*d/bottom.dds"},
        {"100 names of 50,000 \"a/\"", sga_test::slash_name_tree(100, 50000), "*.dds", "*/*.dds"},
    };
    for (const auto& s : subjects) {
        const std::string path = scratch / "depth.sga";
        sga_test::write_file(path, sga_test::build_archive(s.recipe));
        const child_result run =
            run_child({own_executable(), "--child", "depth", path, s.name_glob, s.path_glob});
        std::remove(path.c_str());
        double build = 0, by_name = 0, by_path = 0, list = 0;
        long peak = 0;
        if (std::sscanf(run.output.c_str(), "%lf %lf %lf %lf %ld", &build, &by_name, &by_path,
                        &list, &peak) != 5)
            throw std::runtime_error("the depth child said nothing useful");
        std::printf("8. %s: index %.1f ms, name glob %.1f ms, path glob %.1f ms, list walk %.1f "
                    "ms, peak %ld KiB (goal < 1 s each and < 64 MiB: %s)\n",
                    s.label, build, by_name, by_path, list, peak,
                    verdict(build < 1e3 && by_name < 1e3 && by_path < 1e3 && list < 1e3 &&
                            peak < 64 * 1024));
        std::fflush(stdout);
    }
}
