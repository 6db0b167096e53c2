// Edit > Find in Files: a window of its own that searches the content of the shown archive's
// files (or of every archive of many shown as one) on every core, lists the lines that hold the
// text while later files are still being read, and goes from a row to its file, showing it in
// the preview.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/browser_parts.h"

class ContentResultList;
class MergedArchive;
class content_search_scope;
class content_search_worker;
struct content_search_row;
struct content_search_update;
class wxButton;
class wxCheckBox;
class wxDialog;
class wxStaticText;
class wxTextCtrl;

class ContentSearchController {
public:
    // `menuId`: the menu item that shows the window, enabled while an archive is shown.
    ContentSearchController(const BrowserParts& parts, int menuId);
    // Stops a running search and waits for its threads before the window goes.
    ~ContentSearchController();

    // Shows the window (made on first use), its text field taking the keyboard.
    void ShowWindow();
    // Searches as the Find button does with these fields; a search that runs is overtaken.
    void StartSearch(const wxString& text, const wxString& pattern, bool ignoreCase);
    void StopSearch();
    // Goes to the file of the result `row`: its directory in the tree, the file selected in the
    // list and its content in the preview.
    void GoToResult(long row);

    // For tests and tools that look at the window's parts; null until it is first shown.
    wxDialog* GetWindow() const { return m_window; }
    ContentResultList* GetResultList() const { return m_list; }
    wxTextCtrl* GetTextField() const { return m_text; }
    wxTextCtrl* GetPatternField() const { return m_pattern; }
    // The line above the results: progress while searching, then the outcome.
    wxString GetStatusText() const;
    bool IsSearching() const { return m_searching; }
    std::size_t GetRowCount() const;
    // The text of a result's cell as the list shows it: Path, Line, Text (and From).
    wxString GetCellText(long row, long column) const;

private:
    void BuildWindow();
    void ArchiveShown(const std::shared_ptr<Archive>& archive);
    void Apply(content_search_update update);
    void ClearResults();
    void ShowFromColumn();
    void ShowStatus(const wxString& text);
    wxString ProgressText() const;
    wxString OutcomeText(const content_search_update& update) const;

    BrowserParts m_parts;
    std::shared_ptr<Archive> m_archive;
    std::shared_ptr<MergedArchive> m_merged;

    wxDialog* m_window = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxTextCtrl* m_pattern = nullptr;
    wxCheckBox* m_ignoreCase = nullptr;
    wxButton* m_find = nullptr;
    wxButton* m_stop = nullptr;
    wxStaticText* m_status = nullptr;
    ContentResultList* m_list = nullptr;

    // The request whose updates the list takes; older ones are dropped on arrival.
    std::uint64_t m_generation = 0;
    bool m_searching = false;
    std::shared_ptr<const content_search_scope> m_scope;
    std::vector<content_search_row> m_rows;
    std::size_t m_filesDone = 0;
    std::size_t m_filesTotal = 0;
    std::uint64_t m_hits = 0;
    // Last, so that it stops first: nothing arrives for a controller that is gone.
    std::unique_ptr<content_search_worker> m_worker;
};
