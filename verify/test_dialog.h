// The window's archive test: a modeless dialog with a gauge and a Stop button while the test
// runs on its own thread, then the result: no problems, or a list of them that can be copied.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "archive/archive.h"
#include "verify/background_test.h"

class wxButton;
class wxGauge;
class wxListCtrl;
class wxStaticText;

class TestDialog : public wxDialog {
public:
    // Tests the whole archive; `archiveName` stands for the archive in problems of its own.
    TestDialog(wxWindow* parent, std::shared_ptr<Archive> archive, wxString archiveName);
    // Stops a running test and waits for its thread.
    ~TestDialog() override;

    bool IsRunning() const { return m_running; }
    // The line above the list: progress while running, then the result.
    wxString GetResultText() const;
    // Path and problem of each row, in order.
    wxListCtrl* GetProblemList() const { return m_list; }
    // What "Copy" puts on the clipboard: one "path: problem" line per problem and the summary.
    wxString GetReportText() const;

    // What a double click or Enter on a problem does with its path, as the test wrote it (empty
    // for the archive as a whole): take the user there.
    void SetGoTo(std::function<void(const std::string& path)> goTo) { m_goTo = std::move(goTo); }

    // The window's name, for finding an open test dialog.
    static const char* const windowName;

private:
    void Apply(background_test::update update);
    void CopyReport();
    void DisableStop();
    void OnClose(wxCloseEvent& event);

    std::shared_ptr<Archive> m_archive;
    wxString m_archiveName;
    wxStaticText* m_result = nullptr;
    wxGauge* m_gauge = nullptr;
    wxListCtrl* m_list = nullptr;
    wxButton* m_stop = nullptr;
    wxButton* m_copy = nullptr;
    wxButton* m_close = nullptr;
    bool m_running = true;
    std::optional<test_report> m_report;
    // The path of each row's finding, by row.
    std::vector<std::string> m_paths;
    std::function<void(const std::string&)> m_goTo;
    wxString m_summary;
    // Last, so that it stops before the controls it posts to go away.
    std::unique_ptr<background_test> m_test;
};
