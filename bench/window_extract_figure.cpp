// The extract dialog driven as a user drives it (Extract pressed, the completion message
// answered), timed against the command-line tool; the gauge checked against the disk.
#include "window_extract_figure.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "app/tarnwick_frame.h"
#include "archive/open_archive.h"
#include "archives.h"
#include "child_process.h"
#include "figures.h"
#include "extract/extract_dialog.h"
#include "io/mapped_file.h"
#include "scratch_dir.h"
#include "timing.h"
#include "window_settle.h"

namespace {

namespace fs = std::filesystem;
using wall_clock = std::chrono::system_clock;

// Answers the completion message as a user would, at once: OK.
class AnswerMessages : public wxModalDialogHook {
protected:
    // wxWidgets calls this before a modal dialog shows. Returning wxID_NONE lets the dialog appear
    // as usual, while another value becomes the result of ShowModal at once, so message boxes
    // never wait for a hand.
    int Enter(wxDialog* dialog) override
    {
        return wxDynamicCast(dialog, wxMessageDialog) ? wxID_OK : wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

struct repaint {
    wall_clock::time_point at;
    double shown; // the gauge's share, 0 to 1
};

// The share of `total` bytes on disk at each repaint, from the files' change times: a file's
// change time is when it got its name and its time, the last steps of writing it.
double worst_gauge_gap(const std::string& output, std::uint64_t total,
                       const std::vector<repaint>& repaints)
{
    // The time stands first in the pair, so the plain sort below puts the files in the order they
    // were finished.
    std::vector<std::pair<wall_clock::time_point, std::uint64_t>> written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(output)) {
        if (!entry.is_regular_file())
            continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0)
            throw std::runtime_error("Could not look at " + entry.path().string());
        // The file's change time and the repaint's time are both readings of the system clock,
        // which is what makes them comparable. A steady clock would share no epoch with the file
        // system.
        const auto changed = wall_clock::time_point(std::chrono::duration_cast<wall_clock::duration>(
            std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
        written.emplace_back(changed, static_cast<std::uint64_t>(st.st_size));
    }
    std::sort(written.begin(), written.end());
    double worst = 0;
    std::size_t next = 0;
    std::uint64_t bytes = 0;
    for (const repaint& r : repaints) {
        // Repaints come in time order, as the files now do, so one pass serves: `next` and `bytes`
        // carry over from one repaint to the following one.
        while (next < written.size() && written[next].first <= r.at)
            bytes += written[next++].second;
        // With a total of 1000 bytes, 300 of them in finished files and the gauge at 0.35, the gap
        // is 0.05. The cast keeps the division from being done in integers, which would give 0
        // until the last byte.
        worst = std::max(worst, std::abs(r.shown - static_cast<double>(bytes) / total));
    }
    return worst;
}

struct window_run {
    double seconds;
    double worst_gap;
    std::size_t repaints;
    double repaints_per_second;
};

window_run ExtractInWindow(TarnwickFrame* frame, const std::shared_ptr<Archive>& archive,
                           const void* directory, const std::string& output,
                           std::uint64_t total)
{
    // Declared before the dialog's block, because the observer and the queued press write to these
    // by reference and they are read after the dialog is gone.
    std::vector<repaint> repaints;
    double seconds = 0;
    {
        ExtractDialog dialog(frame, archive, directory, "small/", true);
        auto* field = wxDynamicCast(dialog.FindWindow("destination"), wxTextCtrl);
        field->SetValue(wxString::FromUTF8(output));
        dialog.SetRepaintObserver([&](double shown) {
            repaints.push_back({wall_clock::now(), shown});
        });
        // ShowModal blocks until the dialog ends, so the press is queued beforehand and runs from
        // the dialog's own event loop.
        dialog.CallAfter([&] {
            AnswerMessages answers;
            answers.Register();
            wxWindow* extract = dialog.FindWindow(wxID_OK);
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(extract);
            const auto start = bench_clock::now();
            // The event is handled before this call returns, so the measured time covers all that
            // the button's handler does, including a completion message answered by the hook.
            extract->ProcessWindowEvent(press);
            seconds = seconds_since(start);
            answers.Unregister();
            // A dialog still open after the press did not finish its work. Ending it with
            // wxID_ABORT makes ShowModal return, and the check below then throws instead of the
            // benchmark waiting for ever.
            if (dialog.IsModal())
                dialog.EndModal(wxID_ABORT);
        });
        if (dialog.ShowModal() != wxID_OK)
            throw std::runtime_error("The window's extraction did not complete");
    }
    SettleEvents();
    // A run that wrote too little or too much must not count as a time.
    if (tree_bytes(output) != total)
        throw std::runtime_error("The window's extraction wrote the wrong number of bytes");
    const double gap = worst_gauge_gap(output, total, repaints);
    // The lower bound on the seconds keeps the rate from dividing by zero.
    return {seconds, gap, repaints.size(), repaints.size() / std::max(seconds, 1e-9)};
}

// Checks the output by the same byte total as the window's run, so that both times stand for the
// same work.
double ExtractWithCli(const std::string& archive, const std::string& output, std::uint64_t total)
{
    const child_result run =
        run_child({TARNWICK_CLI_PATH, "extract", archive, "data/small", "-o", output});
    if (tree_bytes(output) != total)
        throw std::runtime_error("tarnwick-cli wrote the wrong number of bytes");
    return run.seconds;
}

} // namespace

void RunWindowExtractFigure(TarnwickFrame* frame, unsigned files)
{
    scratch_dir scratch;
    const std::string archive_path = scratch / "small.sga";
    const std::uint64_t total = write_small_files_archive(archive_path, files);
    std::shared_ptr<File> file = open_mapped_file(archive_path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + archive_path);
    const std::shared_ptr<Archive> archive = open_archive(std::move(file));
    frame->ShowArchive(archive);
    SettleEvents();
    // The first directory of the first entry point must be the one the tool is given as
    // "data/small". at() throws if the archive lacks either level.
    const void* entry = archive->directories(nullptr).at(0);
    const void* small = archive->directories(entry).at(0);

    constexpr int runs = 3;
    std::vector<double> window, cli;
    double worst_gap = 0;
    // Starts at the largest value so that the first run's count replaces it.
    std::size_t fewest_repaints = SIZE_MAX;
    double most_per_second = 0;
    for (int i = 0; i < runs; ++i) {
        // Turn about, so that neither always meets a cache the other warmed.
        const std::string out = scratch / "out";
        for (int which = 0; which < 2; ++which) {
            // For i = 0 and 2 the window goes first, then the tool; for i = 1 the comparison turns
            // round and the tool goes first. Each still runs once per turn.
            if ((which == 0) == (i % 2 == 0)) {
                const window_run w = ExtractInWindow(frame, archive, small, out, total);
                window.push_back(w.seconds);
                worst_gap = std::max(worst_gap, w.worst_gap);
                fewest_repaints = std::min(fewest_repaints, w.repaints);
                most_per_second = std::max(most_per_second, w.repaints_per_second);
            } else {
                cli.push_back(ExtractWithCli(archive_path, out, total));
            }
            // Both ways extract to the same path, so the output is dropped before the other one
            // starts.
            drop_output(out);
        }
    }
    // The times are medians, while the gauge figures keep the worst value of all the window runs,
    // so one bad run is enough to miss the goal.
    const double w = median(window);
    const double c = median(cli);
    std::printf("11. extraction of %u small files (half zlib, %.1f MB) through the window's "
                "extract dialog against tarnwick-cli extract, median of %d, load %.1f:\n",
                files, total / 1e6, runs, load_average());
    std::printf("   window %.3f s, tarnwick-cli %.3f s, ratio %.2f (goal <= 1.5: %s)\n", w, c,
                w / c, verdict(w / c <= 1.5));
    std::printf("   gauge against the bytes on disk: at most %.1f points apart over %zu or more "
                "repaints, at most %.1f a second (goal within 10 points: %s)\n",
                worst_gap * 100, fewest_repaints, most_per_second, verdict(worst_gap <= 0.10));
    std::fflush(stdout);
}
