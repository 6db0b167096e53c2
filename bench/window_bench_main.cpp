// Figure 4: the main window showing and sorting directories of 10k, 100k and 1M files.
// Times run until the window has settled, against the same control listing fixed texts; the
// program needs a display (Xvfb will do). Figure 11: extraction through the window's dialog.
// Arguments: the sizes of figure 4, or "extract" and a number of files for figure 11 alone.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/tarnwick_frame.h"
#include "archive/open_archive.h"
#include "archives.h"
#include "bare_list_frame.h"
#include "figures.h"
#include "io/memory_file.h"
#include "timing.h"
#include "window_extract_figure.h"
#include "window_settle.h"

namespace {

// Drives the real main window from inside the wx main loop and times how long it takes to show and
// sort large flat directories. The application object reads the arguments and queues a
// WindowBench, whose Run fills one size_result per size and then prints them all. Each timed
// window action is followed by settling the events, and a check that the window really did the
// work throws if it did not. Such an exception ends the loop and becomes exit status 1.
const char* const column_labels[] = {"Name", "Size", "Packed Size", "Modified"};
constexpr unsigned int column_count = 4;

std::string count_label(unsigned int n)
{
    // Only exact multiples are shortened: 1000000 gives "1M", 100000 gives "100k", 1500000 gives
    // "1500k" and 1234 stays "1234".
    if (n >= 1000000 && n % 1000000 == 0)
        return std::to_string(n / 1000000) + "M";
    if (n >= 1000 && n % 1000 == 0)
        return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

std::shared_ptr<Archive> flat_archive(unsigned int files)
{
    // The archive lives in memory, so no disk reads enter the window's times.
    return open_archive(make_memory_file(flat_directory_archive(files)));
}

// Wall time from the action until the window has settled.
template <class Action>
double settled_seconds(Action action)
{
    const auto start = bench_clock::now();
    action();
    SettleEvents();
    return seconds_since(start);
}

// Times are medians in seconds. The arrays are indexed by column, in the order of column_labels.
struct size_result {
    unsigned int files;
    double shown = 0;
    double sorted[column_count] = {};
    double model_sort[column_count] = {}; // the same sort in a model that no view shows
    double reference = 0;
};

// Must run while the main loop is active, since its steps settle events. An empty list of sizes
// means that only the extraction figure is wanted.
class WindowBench {
public:
    WindowBench(std::vector<unsigned int> sizes, unsigned int extractFiles)
        : m_sizes(std::move(sizes)), m_extractFiles(extractFiles)
    {
    }

    void Run()
    {
        m_frame = new TarnwickFrame;
        m_frame->Show();
        // Leaves before the bare frame is made, so only the main frame has to be destroyed here.
        if (m_sizes.empty()) {
            RunWindowExtractFigure(m_frame, m_extractFiles);
            m_frame->Destroy();
            return;
        }
        m_bare = new BareListFrame;
        SettleEvents();
        // The one-file archive is the starting state that MeasureShow returns to before each timed
        // showing.
        m_small = flat_archive(1);

        std::vector<size_result> results;
        for (unsigned int n : m_sizes) {
            const std::shared_ptr<Archive> archive = flat_archive(n);
            size_result r{n};
            r.shown = MeasureShow(archive);
            r.reference = MeasureReference(n);
            results.push_back(r);
        }
        // Sorting last: the list keeps its order for every directory shown after a sort.
        for (size_result& r : results) {
            const std::shared_ptr<Archive> archive = flat_archive(r.files);
            // Shown and settled before any click, so that the first sort is not charged for
            // filling the list.
            m_frame->ShowArchive(archive);
            SettleEvents();
            for (unsigned int col = 0; col < column_count; ++col) {
                r.sorted[col] = MeasureSort(col, r.files);
                r.model_sort[col] = MeasureModelSort(archive, col, r.files);
            }
        }
        Print(results);
        if (m_extractFiles > 0)
            RunWindowExtractFigure(m_frame, m_extractFiles);

        // wxWidgets deletes top-level windows itself after Destroy, so the frames are held as
        // plain pointers.
        m_frame->Destroy();
        m_bare->Destroy();
    }

private:
    int Repetitions(unsigned int n) const { return n >= 1000000 ? 3 : 5; }

    // From a directory of one file to the big one, as when another archive is opened.
    double MeasureShow(const std::shared_ptr<Archive>& archive)
    {
        const unsigned int n = archive->files(archive->directories(nullptr).at(0)).count;
        std::vector<double> times;
        for (int i = 0; i < Repetitions(n); ++i) {
            // Going back to one file is not timed; without it, later repetitions would replace the
            // big directory with itself.
            m_frame->ShowArchive(m_small);
            SettleEvents();
            times.push_back(settled_seconds([&] { m_frame->ShowArchive(archive); }));
            if (m_frame->GetFileListModel()->GetCount() != n)
                throw std::runtime_error("The file list does not show every file");
        }
        return median(times);
    }

    double MeasureSort(unsigned int col, unsigned int n)
    {
        std::vector<double> times;
        for (int i = 0; i < Repetitions(n); ++i) {
            times.push_back(
                settled_seconds([&] { ClickColumnHeader(m_frame->GetFileListView(), col); }));
            // Confirms that the click reached the header and chose this column; the direction is
            // not checked.
            if (m_frame->GetFileListModel()->GetSortColumn() != static_cast<int>(col))
                throw std::runtime_error("The header click did not sort the file list");
        }
        return median(times);
    }

    // Where the sort's time goes: the model's own ordering, without a view to rebuild.
    double MeasureModelSort(const std::shared_ptr<Archive>& archive, unsigned int col,
                            unsigned int n)
    {
        // The pointer takes over the reference the model is created with, so the model goes away
        // at the end of the measurement.
        const wxObjectDataPtr<ArchiveFileListModel> model(new ArchiveFileListModel);
        model->SetDirectory(archive, archive->directories(nullptr).at(0));
        std::vector<double> times;
        for (int i = 0; i < Repetitions(n); ++i) {
            const auto start = bench_clock::now();
            // The direction alternates, so no repetition asks for the order that the one before it
            // has just made.
            model->SortByColumn(col, i % 2 == 0);
            times.push_back(seconds_since(start));
        }
        return median(times);
    }

    // The same change of row count in the bare list, shown alone in the same place.
    double MeasureReference(unsigned int n)
    {
        // The two frames swap places for the measurement. The main one has to be shown again at
        // the end, because the measurements that follow use it.
        m_frame->Hide();
        m_bare->Show();
        SettleEvents();
        std::vector<double> times;
        for (int i = 0; i < Repetitions(n); ++i) {
            m_bare->ShowRows(1);
            SettleEvents();
            // The count of values asked for is noted after the list has settled on one row. If it
            // has not grown after the timed change, nothing was drawn and the time would mean
            // nothing.
            const unsigned long asked = m_bare->GetModel()->GetValuesAsked();
            times.push_back(settled_seconds([&] { m_bare->ShowRows(n); }));
            if (m_bare->GetModel()->GetValuesAsked() == asked)
                throw std::runtime_error("The reference list drew no rows: is there a display?");
        }
        m_bare->Hide();
        m_frame->Show();
        SettleEvents();
        return median(times);
    }

    void Print(const std::vector<size_result>& results) const
    {
        std::printf("4. window under Xvfb, file list of one directory (median of 5, 3 for 1M; "
                    "reference: the same control over fixed texts, rows replaced):\n");
        for (const size_result& r : results) {
            // Covers the showing and the four sorts through the window, but not the sorts without
            // a view.
            double slowest = r.shown;
            std::printf("   %s files: shown %.3f s (reference %.3f s, ratio %.1f); sorted by",
                        count_label(r.files).c_str(), r.shown, r.reference,
                        r.shown / r.reference);
            for (unsigned int col = 0; col < column_count; ++col) {
                std::printf("%s %s %.3f s", col ? "," : "", column_labels[col], r.sorted[col]);
                slowest = std::max(slowest, r.sorted[col]);
            }
            std::printf("; slowest/reference %.1f", slowest / r.reference);
            // Only these two sizes have a goal; any other size is printed without a verdict.
            if (r.files == 100000)
                std::printf(" (goal < 0.2 s: %s)", verdict(slowest < 0.2));
            else if (r.files == 1000000)
                std::printf(" (goal < 2 s: %s)", verdict(slowest < 2));
            std::printf("\n      of which the model's sort without a view:");
            for (unsigned int col = 0; col < column_count; ++col)
                std::printf("%s %s %.3f s", col ? "," : "", column_labels[col], r.model_sort[col]);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    std::vector<unsigned int> m_sizes;
    unsigned int m_extractFiles;
    TarnwickFrame* m_frame = nullptr;
    BareListFrame* m_bare = nullptr;
    std::shared_ptr<Archive> m_small;
};

} // namespace

class WindowBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        std::vector<unsigned int> sizes;
        unsigned int extractFiles = 30000;
        // After "extract" the sizes stay empty, which selects the extraction figure alone.
        // Otherwise each argument is a size, and the extraction still runs afterwards with 30000
        // files.
        if (argc >= 2 && argv[1] == "extract") {
            if (argc >= 3)
                extractFiles =
                    static_cast<unsigned int>(std::strtoul(argv[2].c_str(), nullptr, 10));
        } else {
            for (int i = 1; i < argc; ++i)
                sizes.push_back(
                    static_cast<unsigned int>(std::strtoul(argv[i].c_str(), nullptr, 10)));
            if (sizes.empty())
                sizes = {10000, 100000, 1000000};
        }
        // Inside the main loop, so that there is an active loop to settle.
        CallAfter([this, sizes, extractFiles] {
            // Caught here so that a failure does not escape into the event loop and the loop is
            // still told to end. The arguments were captured by copy because OnInit has returned
            // by the time this runs.
            try {
                WindowBench(sizes, extractFiles).Run();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "window benchmark failed: %s\n", e.what());
                m_failed = true;
            }
            ExitMainLoop();
        });
        return true;
    }

    int OnRun() override
    {
        // Returns once the loop has ended, so m_failed is final when it is read.
        const int status = wxApp::OnRun();
        return m_failed ? 1 : status;
    }

private:
    bool m_failed = false;
};

wxIMPLEMENT_APP(WindowBenchApp);
