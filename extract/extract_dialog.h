// The modal dialog that chooses where an archive directory or file goes, and runs the extraction.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "archive/archive.h"
#include "extract/counted_progress.h"
#include "extract/created_directories.h"
#include "extract/existing_files.h"
#include "extract/extract_directory.h"

class wxButton;
class wxEventLoopBase;
class wxGauge;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

class ExtractDialog : public wxDialog {
public:
    // `name` is the item's path inside the archive with '/' separators: for a directory it ends
    // in '/' (empty for an entry point), for a file it ends with the file's name.
    ExtractDialog(wxWindow* parent, std::shared_ptr<Archive> archive, const void* item,
                  std::string name, bool isDirectory);
    ~ExtractDialog() override;

    // How the completion message's button opens the destination in the desktop's file manager
    // (the window's own launcher); by default the desktop's application for folders.
    using FolderOpener = std::function<bool(const wxString& path)>;
    void SetFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // Repaints of the progress display so far, each with the share of bytes it showed (0 to
    // 1): how a benchmark sees what the user saw.
    using RepaintObserver = std::function<void(double shownShare)>;
    void SetRepaintObserver(RepaintObserver observer) { m_repaintObserved = std::move(observer); }

private:
    enum class RunState { choosing, running, failed, done };

    // What a run on the worker thread came to.
    struct RunOutcome {
        extract_counts counts;
        std::optional<std::string> error;
    };
    using RunWork = std::function<extract_counts(counted_progress&)>;

    void OnBrowseDirectory();
    void OnBrowseFile();
    void ExtractDirectory();
    void ExtractFile();
    bool EnsureDirectoryExists(const wxString& path, created_directories& made);
    std::optional<existing_files> AskAboutExisting(std::uint64_t existing,
                                                   const wxString& where);
    RunOutcome RunOffThread(RunWork work, std::uint64_t files, std::uint64_t bytes);
    void Repaint();
    void ShowProgressDisplay();
    void ReportCompletion(const extract_counts& counts, const wxString& destination,
                          const wxString& folder);
    void ReportStopped(std::uint64_t files);
    void RequestStop();
    void EndRunDisplay();
    void ReportFailure(const std::exception& error);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void EndWithoutRun();

    wxTextCtrl* m_destination = nullptr;
    wxSizer* m_buttonSizer = nullptr;
    std::shared_ptr<Archive> m_archive;
    const void* m_item;
    std::string m_name;
    // How the dialog names the item: its archive path, or an entry point's own name.
    wxString m_shownName;
    // What the proposal added to its base: the item's archive path made of safe names.
    wxString m_proposedTail;
    // The file the save chooser asked about replacing, already answered.
    wxString m_confirmedFile;

    wxGauge* m_gauge = nullptr;
    wxStaticText* m_status = nullptr;
    bool m_buttonSizerDetached = false;
    RunState m_state = RunState::choosing;
    // The Cancel button, which reads "Stop" while a directory run goes.
    wxButton* m_stop = nullptr;
    wxStaticText* m_counts = nullptr;

    // The run on its worker thread, and what the display reads of it.
    std::thread m_worker;
    std::shared_ptr<counted_progress> m_progress;
    std::atomic<bool> m_runFinished{false};
    wxTimer m_repaint;
    wxEventLoopBase* m_runLoop = nullptr;
    std::uint64_t m_runFiles = 0;
    std::uint64_t m_runBytes = 0;
    std::chrono::steady_clock::time_point m_runStart;
    double m_runSeconds = 0;

    FolderOpener m_openFolder;
    RepaintObserver m_repaintObserved;
};
