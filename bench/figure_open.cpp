// Figure 1: opening an archive and listing its first directory, for 10, 10k and 1M files.
#include <cstdio>
#include <stdexcept>

#include "archive/name_text.h"
#include "archive/open_archive.h"
#include "archives.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "timing.h"

namespace {

// What the window asks for when it first shows a directory: its sub-directories' names and
// every value of every file row. Returns a sum of what was read so nothing is optimised away.
std::size_t list_first_directory(const Archive& archive)
{
    const void* directory = archive.directories(nullptr).at(0);
    std::size_t sum = name_text(archive.name(directory)).size();
    const item_range dirs = archive.directories(directory);
    for (std::uint32_t i = 0; i < dirs.count; ++i)
        sum += name_text(archive.name(dirs.at(i))).size();
    const item_range files = archive.files(directory);
    for (std::uint32_t i = 0; i < files.count; ++i) {
        const void* file = files.at(i);
        sum += name_text(archive.name(file)).size() + archive.file_block(file).length();
        for (file_property p : {file_property::size, file_property::packed_size,
                                file_property::modification_time})
            sum += archive.property(file, p).value_or(0);
    }
    return sum + dirs.count + files.count;
}

double open_and_list_once(const std::string& path, std::size_t& sink)
{
    const auto start = bench_clock::now();
    std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + path);
    std::shared_ptr<Archive> archive = open_archive(std::move(file));
    sink += list_first_directory(*archive);
    const double seconds = seconds_since(start);
    return seconds;
}

} // namespace

void figure_open(const scratch_dir& scratch)
{
    struct subject {
        const char* label;
        std::uint32_t files;
        std::string path;
        std::vector<double> times;
    };
    subject subjects[] = {{"10 files", 10, scratch / "open10.sga", {}},
                          {"10k", 10000, scratch / "open10k.sga", {}},
                          {"1M", 1000000, scratch / "open1m.sga", {}}};
    for (subject& s : subjects)
        write_listing_archive(s.path, s.files);

    // Interleaved, so that a change in the machine's load touches every archive alike.
    constexpr int warm_up = 20, repetitions = 301;
    std::size_t sink = 0;
    for (int r = 0; r < warm_up + repetitions; ++r)
        for (subject& s : subjects) {
            const double seconds = open_and_list_once(s.path, sink);
            if (r >= warm_up)
                s.times.push_back(seconds);
        }
    for (subject& s : subjects)
        std::remove(s.path.c_str());

    const double smallest = median(subjects[0].times);
    const double largest = median(subjects[2].times);
    const double ratio = largest / smallest;
    std::printf("1. open+list first dir (median of %d, warm page cache): 10 files %.1f us, "
                "10k %.1f us, 1M %.1f us; ratio 1M/10 = %.2f (goal < 1.5: %s)\n",
                repetitions, smallest * 1e6, median(subjects[1].times) * 1e6, largest * 1e6, ratio,
                verdict(ratio < 1.5));
    if (sink == 0)
        std::printf("   (nothing was listed)\n");
}
