// Figure 9: a folder of 100 archives of 10,000 files each seen as one: opening it, merging the
// first directories, and Find over its million names.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archives.h"
#include "figures.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"
#include "merged/merged_search.h"
#include "timing.h"

namespace {

constexpr int archive_count = 100;
constexpr std::uint32_t files_per_archive = 10000;

// What the window does on opening: every archive mapped, the merged view made, and the walk
// down to the first directory worth showing (here the entry point, which holds files).
std::size_t open_and_list(const std::string& folder, std::shared_ptr<MergedArchive>& out)
{
    archive_set set = open_folder(folder);
    out = std::make_shared<MergedArchive>(std::move(set.archives));
    const void* entry = out->directories(nullptr).at(0);
    return out->files(entry).count + out->directories(entry).count;
}

} // namespace

void figure_folder(const scratch_dir& scratch)
{
    const std::string folder = scratch / "folder";
    std::filesystem::create_directories(folder);
    // The same tree in every archive: each path is held 100 times, the most merging can meet.
    write_listing_archive(folder + "/a000.sga", files_per_archive);
    for (int i = 1; i < archive_count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/a%03d.sga", i);
        std::filesystem::copy_file(folder + "/a000.sga", folder + name);
    }

    constexpr int rounds = 11;
    std::vector<double> opens, merges, builds, firsts, selectives, resolves;
    std::size_t sink = 0, names = 0, hits = 0;
    for (int r = 0; r < rounds; ++r) {
        std::shared_ptr<MergedArchive> merged;
        auto start = bench_clock::now();
        sink += open_and_list(folder, merged);
        opens.push_back(seconds_since(start));

        // A directory of 1000 files that all 100 archives hold: 100,000 occurrences.
        start = bench_clock::now();
        const void* entry = merged->directories(nullptr).at(0);
        const void* data = merged->directories(entry).at(0);
        const void* first = merged->directories(data).at(0);
        sink += merged->files(first).count;
        merges.push_back(seconds_since(start));

        start = bench_clock::now();
        const merged_search_index index(merged);
        builds.push_back(seconds_since(start));
        names = index.size();

        start = bench_clock::now();
        sink += search_merged(index, search_query(L"f"))->size();
        firsts.push_back(seconds_since(start));
        start = bench_clock::now();
        // Names are f000010.dat to f009999.dat: ten per archive start so, 1000 occurrences.
        const auto found = *search_merged(index, search_query(L"f00123"));
        selectives.push_back(seconds_since(start));
        hits = found.size();
        // Each occurrence made a row of the list: its handle in the merged view.
        start = bench_clock::now();
        for (const merged_hit& hit : found)
            sink += index.handle(hit) != nullptr;
        resolves.push_back(seconds_since(start));
    }
    // Once: every name a row, in a fresh view, so that merging every directory counts too.
    double every_row = 0;
    {
        std::shared_ptr<MergedArchive> merged;
        sink += open_and_list(folder, merged);
        const merged_search_index index(merged);
        const auto all = *search_merged(index, search_query(L"f"));
        const auto start = bench_clock::now();
        for (const merged_hit& hit : all)
            sink += index.handle(hit) != nullptr;
        every_row = seconds_since(start);
    }
    std::filesystem::remove_all(folder);

    std::printf("9. folder of %d archives x %u files (median of %d): open + first directory "
                "%.1f ms (goal < 1 s: %s); merging a directory held by every archive (100k "
                "occurrences) %.1f ms; find in %zu names: index %.0f ms once, key press \"f\" "
                "(every name) %.1f ms, \"f00123\" %.1f ms (goal < 300 ms: %s), its %zu occurrences "
                "made rows %.1f ms; the rows of all 1M occurrences %.0f ms\n",
                archive_count, files_per_archive, rounds, median(opens) * 1e3,
                verdict(median(opens) < 1.0), median(merges) * 1e3, names, median(builds) * 1e3,
                median(firsts) * 1e3, median(selectives) * 1e3,
                verdict(std::max(median(firsts), median(selectives)) < 0.3), hits,
                median(resolves) * 1e3, every_row * 1e3);
    // Used, so that nothing measured is optimised away.
    if (sink == 0)
        std::printf("   (nothing was read)\n");
}
