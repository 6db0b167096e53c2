// The search field's keys, the search workers and their results in the file list.
#include "app/search_controller.h"

#include <wx/textctrl.h>

#include "app/rows_replaced.h"
#include "app/go_to_file.h"
#include "merged/merged_archive.h"
#include "merged/merged_search_worker.h"
#include "search/search_worker.h"

SearchController::SearchController(const BrowserParts& parts, wxWindow& parent) : m_parts(parts)
{
    m_field = new wxTextCtrl(&parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxTE_PROCESS_ENTER);
    m_field->SetHint("Find files by name or *.ext");

    // Results are made on the workers' threads and handed to the window's thread; the workers
    // are stopped before the window goes, so nothing arrives for a window that is gone.
    m_worker = std::make_unique<search_worker>([this](search_results results) {
        m_parts.window.CallAfter([this, results = std::move(results)]() mutable {
            ShowResults(std::move(results));
        });
    });
    m_mergedWorker = std::make_unique<merged_search_worker>([this](merged_search_results results) {
        m_parts.window.CallAfter([this, results = std::move(results)]() mutable {
            ShowMergedResults(std::move(results));
        });
    });

    // Building the index of a large archive takes a moment: it starts when the user comes to
    // the field, so the first key press rarely waits for it.
    m_field->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        m_worker->prepare();
        if (m_merged)
            m_mergedWorker->prepare();
        event.Skip();
    });
    m_field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { StartSearch(m_field->GetValue()); });
    // Enter (or Down) moves into the results, where Enter again goes to one.
    m_field->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EnterResults(); });
    m_field->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
            EndSearch();
            m_parts.fileListView.SetFocus();
        } else if (event.GetKeyCode() == WXK_DOWN && m_parts.fileListModel.IsShowingResults()) {
            EnterResults();
        } else {
            event.Skip();
        }
    });

    // The toolkit's tree views take Ctrl+F for their own type-ahead before the menu sees it.
    m_parts.window.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'F')
            FocusField();
        else
            event.Skip();
    });
    // Enter on a result goes to it; on a file of a directory it is the extract command's.
    m_parts.fileListView.Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) {
        if (m_parts.fileListModel.IsShowingResults())
            GoToResult(event.GetItem());
        else
            event.Skip();
    });

    m_parts.notifications.OnArchiveShown(
        [this](const std::shared_ptr<Archive>& archive, const wxString&) { ArchiveShown(archive); });
    // Escape in the results ends the search, the field's text with it.
    m_parts.fileListView.Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE &&
            (m_parts.fileListModel.IsShowingResults() || !m_field->IsEmpty()))
            EndSearch();
        else
            event.Skip();
    });
    m_rowsReplaced = std::make_unique<RowsReplacedListener>(m_parts.fileListModel,
                                                            [this] { FitNameColumn(); });
    m_parts.fileListView.GetMainWindow()->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        // Where the pointer is on the screen, as a hit test of the control takes it.
        ShowPathTip(m_parts.fileListView.ScreenToClient(wxGetMousePosition()));
        event.Skip();
    });
    m_parts.notifications.OnDirectoryShown(
        [this](const wxDataViewItem& directory) { m_treeDirectory = directory; });
    // The list is to show a directory: whatever it showed of a search is over.
    m_parts.notifications.OnShowDirectory([this](const wxDataViewItem&) {
        CancelWorkers();
        m_field->ChangeValue(wxString());
    });
}

SearchController::~SearchController() = default;

void SearchController::FitNameColumn()
{
    wxDataViewCtrl& list = m_parts.fileListView;
    wxDataViewColumn* name = nullptr;
    int others = 0;
    for (unsigned int i = 0; i < list.GetColumnCount(); ++i) {
        wxDataViewColumn* column = list.GetColumn(i);
        if (column->GetModelColumn() == 0)
            name = column;
        else if (!column->IsHidden())
            others += column->GetWidth();
    }
    if (!name)
        return;
    if (m_parts.fileListModel.IsShowingResults()) {
        const int spare = list.GetClientSize().x - others;
        if (m_nameWidthBefore == 0 && spare > name->GetWidth()) {
            m_nameWidthBefore = name->GetWidth();
            name->SetWidth(spare);
        }
    } else if (m_nameWidthBefore > 0) {
        name->SetWidth(m_nameWidthBefore);
        m_nameWidthBefore = 0;
    }
}

void SearchController::ShowPathTip(const wxPoint& at)
{
    wxDataViewCtrl& list = m_parts.fileListView;
    wxString tip;
    if (m_parts.fileListModel.IsShowingResults()) {
        wxDataViewItem item;
        wxDataViewColumn* column = nullptr;
        list.HitTest(at, item, column);
        if (item.IsOk())
            tip = m_parts.fileListModel.GetShownPath(item);
    }
    wxWindow* rows = list.GetMainWindow();
    if (rows->GetToolTipText() != tip) {
        if (tip.empty())
            rows->UnsetToolTip();
        else
            rows->SetToolTip(tip);
    }
}

void SearchController::FocusField()
{
    m_field->SetFocus();
    m_field->SelectAll();
}

void SearchController::ArchiveShown(const std::shared_ptr<Archive>& archive)
{
    // Many archives are searched archive by archive: an index of the merged hierarchy would
    // merge every directory for nothing.
    m_merged = std::dynamic_pointer_cast<MergedArchive>(archive);
    m_mergedGeneration = 0;
    m_mergedWorker->set_archive(m_merged);
    m_worker->set_archive(m_merged ? nullptr : archive);
    m_generation = 0;
    m_field->ChangeValue(wxString());
}

void SearchController::StartSearch(const wxString& text)
{
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (text.empty() || !archive) {
        EndSearch();
        return;
    }
    // Many archives: every occurrence in every archive.
    if (m_merged) {
        m_mergedGeneration = m_mergedWorker->request(text.ToStdWstring());
        m_worker->cancel();
        m_generation = 0;
        return;
    }
    m_generation = m_worker->request(text.ToStdWstring());
}

void SearchController::EnterResults()
{
    ArchiveFileListModel& model = m_parts.fileListModel;
    wxDataViewCtrl& list = m_parts.fileListView;
    if (!model.IsShowingResults() || model.GetCount() == 0)
        return;
    const wxDataViewItem first = model.GetItem(0);
    list.SetFocus();
    list.UnselectAll();
    list.Select(first);
    list.SetCurrentItem(first);
    list.EnsureVisible(first);
    m_parts.notifications.SelectionChanged();
}

void SearchController::ShowResults(search_results results)
{
    // A later key press, Escape or another archive has overtaken these results.
    if (results.generation != m_generation || m_field->IsEmpty())
        return;
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (!archive)
        return;
    m_parts.fileListModel.ShowResults(archive, std::move(results.index), std::move(results.hits));
    m_parts.notifications.SelectionChanged();
}

void SearchController::ShowMergedResults(merged_search_results results)
{
    if (results.generation != m_mergedGeneration || !m_merged || m_field->IsEmpty())
        return;
    m_parts.fileListModel.ShowMergedResults(m_merged, std::move(results.index), results.hits,
                                            results.handles);
}

void SearchController::CancelWorkers()
{
    m_worker->cancel();
    m_mergedWorker->cancel();
    m_generation = 0;
    m_mergedGeneration = 0;
}

void SearchController::EndSearch()
{
    CancelWorkers();
    if (!m_field->IsEmpty())
        m_field->ChangeValue(wxString());
    if (m_parts.fileListModel.IsShowingResults()) {
        m_parts.fileListModel.SetDirectory(m_parts.treeModel.GetArchive(), m_treeDirectory.GetID());
        m_parts.notifications.SelectionChanged();
    }
}

void SearchController::GoToResult(const wxDataViewItem& item)
{
    ArchiveFileListModel& model = m_parts.fileListModel;
    const search_index* index = model.GetIndex();
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    const void* file = model.GetHandle(item);
    if ((!index && !m_merged) || !archive || file == nullptr)
        return;
    std::vector<const void*> chain;
    if (index) {
        chain = index->directory_chain(model.GetResult(item));
    } else {
        // An occurrence in any archive goes to its path, where the last archive's is listed.
        chain = m_merged->directory_chain(file);
        const std::vector<const void*> holders = m_merged->holders(file);
        if (!holders.empty())
            file = holders.back();
    }
    // Showing the directory ends the search.
    if (GoToFile(m_parts, chain, file))
        m_parts.fileListView.SetFocus();
}
