// The modal dialog that chooses where an archive directory or file goes, and runs the extraction.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/string.h>

#include "archive/archive.h"

class wxButton;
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

private:
    enum class RunState { choosing, running, failed, done };

    void OnBrowseDirectory();
    void OnBrowseFile();
    void ExtractDirectory();
    void ExtractFile();
    bool EnsureDirectoryExists(const wxString& path);
    void ShowProgressDisplay();
    void ReportCompletion();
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
    // What the proposal added to its base: the item's archive path made of safe names.
    wxString m_proposedTail;

    wxGauge* m_gauge = nullptr;
    wxStaticText* m_status = nullptr;
    bool m_buttonSizerDetached = false;
    RunState m_state = RunState::choosing;
    // The Cancel button, which reads "Stop" while a directory run goes.
    wxButton* m_stop = nullptr;
    bool m_stopRequested = false;
};
