// The benchmark program for figures 1, 2, 3, 5 to 10, 12 and 13, and the child roles of figures 5
// and 8. Figures named on the command line run alone; with none, all of them run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "archive/open_archive.h"
#include "archives.h"
#include "child_process.h"
#include "extraction.h"
#include "figures.h"
#include "io/mapped_file.h"
#include "timing.h"

namespace {

// Dispatches on argv[2], with the role's own arguments from argv[3] on, so argc is their number
// plus three. A known role with the wrong number of arguments falls through to the error at the
// end. Exceptions reach main's handler and give exit status 1, which run_child in the parent turns
// into an exception.
int child_role(int argc, char** argv)
{
    const std::string role = argc > 2 ? argv[2] : "";
    if (role == "idle" && argc == 4) {
        std::shared_ptr<File> file = open_mapped_file(argv[3]);
        if (!file)
            return 2;
        const std::shared_ptr<Archive> archive = open_archive(std::move(file));
        // A null parent asks for the top level, whose first item is the first entry point; at()
        // throws when there is none.
        const void* first = archive->directories(nullptr).at(0);
        if (archive->files(first).count + archive->directories(first).count == 0)
            return 3;
        // Printed while the archive is still open. The number goes to standard output, which
        // run_child captures for the parent.
        std::printf("%ld\n", own_peak_rss_kib());
        return 0;
    }
    if (role == "extract" && (argc == 5 || argc == 6)) {
        // Without the last argument 0 is passed, and atoi also gives 0 for text that is not a
        // number.
        extract_first_entry_point(argv[3], argv[4],
                                  argc == 6 ? static_cast<unsigned>(std::atoi(argv[5])) : 0);
        std::printf("%ld\n", own_peak_rss_kib());
        return 0;
    }
    // Figure 3's archive of one directory, kept for profiling an extraction by hand.
    if (role == "write-one-directory" && argc == 4) {
        const archive_totals t = write_one_directory_archive(argv[3]);
        std::printf("%zu files, %llu bytes from %llu\n", t.files,
                    static_cast<unsigned long long>(t.bytes),
                    static_cast<unsigned long long>(t.packed));
        return 0;
    }
    // The scaling curve's archive, kept for profiling by hand.
    if (role == "write-scaling" && argc == 5) {
        const archive_totals t =
            write_scaling_archive(argv[3], static_cast<unsigned>(std::atoi(argv[4])));
        std::printf("%zu files, %llu bytes from %llu\n", t.files,
                    static_cast<unsigned long long>(t.bytes),
                    static_cast<unsigned long long>(t.packed));
        return 0;
    }
    if (role == "depth" && argc == 6)
        return depth_child(argv[3], argv[4], argv[5]);
    std::fprintf(stderr, "unknown child role\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Handled before the scratch directory and the load average line, so a child's output
        // holds only what its role prints.
        if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
            return child_role(argc, argv);

        // Arguments "3 5" run those two figures. Text that is not a number becomes 0, which
        // matches no figure but still makes the set non-empty, so nothing runs.
        std::set<int> chosen;
        for (int i = 1; i < argc; ++i)
            chosen.insert(std::atoi(argv[i]));
        const auto wanted = [&](int figure) { return chosen.empty() || chosen.count(figure); };

        const scratch_dir scratch;
        // Declared after scratch, so it is destroyed first, while the directory object it was
        // given still exists.
        shared_archives archives(scratch);
        std::printf("load average at start %.2f\n", load_average());
        if (wanted(1))
            figure_open(scratch);
        // Output to a file or pipe is held in a buffer; flushing after each figure shows its
        // results at once and keeps them if a later figure crashes.
        std::fflush(stdout);
        if (wanted(2))
            figure_stored_extraction(scratch, archives);
        std::fflush(stdout);
        if (wanted(3))
            figure_compressed_extraction(scratch);
        std::fflush(stdout);
        if (wanted(5))
            figure_memory(scratch, archives);
        std::fflush(stdout);
        if (wanted(6))
            figure_search(scratch);
        std::fflush(stdout);
        if (wanted(7))
            figure_brotli_extraction(scratch);
        std::fflush(stdout);
        if (wanted(8))
            figure_depth(scratch);
        std::fflush(stdout);
        if (wanted(9))
            figure_folder(scratch);
        std::fflush(stdout);
        if (wanted(10))
            figure_scaling(scratch);
        std::fflush(stdout);
        if (wanted(12))
            figure_textures(scratch);
        std::fflush(stdout);
        if (wanted(13))
            figure_convert(scratch);
        std::printf("load average at end %.2f\n", load_average());
        return 0;
    } catch (const std::exception& e) {
        // The first failure ends the whole run: later figures are not tried.
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
