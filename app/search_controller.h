// Find: the search field above the file list, the whole archive (or every archive of many shown
// as one) searched off the GUI thread, and going from a result to its place in the tree.
#pragma once

#include <cstdint>
#include <memory>

#include "app/browser_parts.h"

class MergedArchive;
class merged_search_worker;
class search_worker;
struct merged_search_results;
struct search_results;
class RowsReplacedListener;
class wxTextCtrl;

class SearchController {
public:
    // The field is made in `parent`, for the frame to place above the list.
    SearchController(const BrowserParts& parts, wxWindow& parent);
    ~SearchController();

    wxTextCtrl* GetField() const { return m_field; }
    // Edit > Find: the field takes the keyboard with its text selected.
    void FocusField();

    // Searches the shown archive for `text` as the field does; empty text returns to the
    // directory selected in the tree.
    void StartSearch(const wxString& text);
    // Shows the directory of a result row in the tree and the file selected in the list.
    void GoToResult(const wxDataViewItem& item);

private:
    void ArchiveShown(const std::shared_ptr<Archive>& archive);
    void EnterResults();
    void ShowResults(search_results results);
    void ShowMergedResults(merged_search_results results);
    void CancelWorkers();
    void EndSearch();
    // Results show whole paths: the name column takes the list's spare width meanwhile, and
    // a row's path is its tooltip.
    void FitNameColumn();
    void ShowPathTip(const wxPoint& at);

    BrowserParts m_parts;
    wxTextCtrl* m_field = nullptr;
    std::shared_ptr<MergedArchive> m_merged;
    // The tree's directory, which the list shows again when the search ends.
    wxDataViewItem m_treeDirectory;
    // The requests whose results the list is waiting for; older ones are dropped on arrival.
    std::uint64_t m_generation = 0;
    std::uint64_t m_mergedGeneration = 0;
    // The name column's width before results widened it; 0 while it is not widened.
    int m_nameWidthBefore = 0;
    std::unique_ptr<RowsReplacedListener> m_rowsReplaced;
    // Last, so that they stop first: nothing arrives for a controller that is gone.
    std::unique_ptr<search_worker> m_worker;
    std::unique_ptr<merged_search_worker> m_mergedWorker;
};
