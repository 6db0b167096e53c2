// Find: a search field above the file list, the whole archive searched off the GUI thread, and
// going from a result to its place in the tree.
#include "app/tarnwick_frame.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/merged_view.h"
#include "search/search_worker.h"

void TarnwickFrame::BuildSearchField(wxWindow* parent)
{
    m_searchField = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER);
    m_searchField->SetHint("Find files by name or *.ext");

    // Results are made on the worker's thread and handed to the window's thread; the worker is
    // stopped before the window goes, so nothing arrives for a window that is gone.
    m_searchWorker = std::make_unique<search_worker>([this](search_results results) {
        CallAfter([this, results = std::move(results)]() mutable {
            ShowSearchResults(std::move(results));
        });
    });

    // Building the index of a large archive takes a moment: it starts when the user comes to
    // the field, so the first key press rarely waits for it.
    m_searchField->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        m_searchWorker->prepare();
        m_mergedView->PrepareSearch();
        event.Skip();
    });
    m_searchField->Bind(wxEVT_TEXT,
                        [this](wxCommandEvent&) { StartSearch(m_searchField->GetValue()); });
    // Enter (or Down) moves into the results, where Enter again goes to one.
    const auto enterResults = [this] {
        if (!m_fileListModel->IsShowingResults() || m_fileListModel->GetCount() == 0)
            return;
        const wxDataViewItem first = m_fileListModel->GetItem(0);
        m_fileListView->SetFocus();
        m_fileListView->UnselectAll();
        m_fileListView->Select(first);
        m_fileListView->SetCurrentItem(first);
        m_fileListView->EnsureVisible(first);
        RequestStatusUpdate();
    };
    m_searchField->Bind(wxEVT_TEXT_ENTER, [enterResults](wxCommandEvent&) { enterResults(); });
    m_searchField->Bind(wxEVT_KEY_DOWN, [this, enterResults](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
            EndSearch();
            m_fileListView->SetFocus();
        } else if (event.GetKeyCode() == WXK_DOWN && m_fileListModel->IsShowingResults()) {
            enterResults();
        } else {
            event.Skip();
        }
    });
}

void TarnwickFrame::BuildEditMenu()
{
    auto* editMenu = new wxMenu;
    editMenu->Append(wxID_FIND, "&Find...\tCtrl+F", wxEmptyString, wxITEM_NORMAL);
    const auto focusField = [this] {
        m_searchField->SetFocus();
        m_searchField->SelectAll();
    };
    Bind(wxEVT_MENU, [focusField](wxCommandEvent&) { focusField(); }, wxID_FIND);
    GetMenuBar()->Insert(1, editMenu, "&Edit");
    // The toolkit's tree views take Ctrl+F for their own type-ahead before the menu sees it.
    Bind(wxEVT_CHAR_HOOK, [focusField](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'F')
            focusField();
        else
            event.Skip();
    });
}

void TarnwickFrame::StartSearch(const wxString& text)
{
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (text.empty() || !archive) {
        EndSearch();
        return;
    }
    // Many archives: every occurrence in every archive.
    if (m_mergedView->StartSearch(text)) {
        m_searchWorker->cancel();
        m_searchGeneration = 0;
        return;
    }
    m_searchGeneration = m_searchWorker->request(text.ToStdWstring());
}

void TarnwickFrame::ShowSearchResults(search_results results)
{
    // A later key press, Escape or another archive has overtaken these results.
    if (results.generation != m_searchGeneration || m_searchField->IsEmpty())
        return;
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (!archive)
        return;
    m_fileListModel->ShowResults(archive, std::move(results.index), std::move(results.hits));
    RequestStatusUpdate();
}

void TarnwickFrame::EndSearch()
{
    m_searchWorker->cancel();
    m_mergedView->CancelSearch();
    m_searchGeneration = 0;
    if (!m_searchField->IsEmpty())
        m_searchField->ChangeValue(wxString());
    if (m_fileListModel->IsShowingResults()) {
        m_fileListModel->SetDirectory(m_treeModel->GetArchive(), m_selectedItem.GetID());
        RequestStatusUpdate();
    }
}

void TarnwickFrame::ResetSearch(std::shared_ptr<Archive> archive)
{
    // Many archives are searched by the merged view, archive by archive: an index of the merged
    // hierarchy would merge every directory for nothing.
    if (m_mergedView->GetArchive())
        archive.reset();
    m_searchWorker->set_archive(std::move(archive));
    m_searchGeneration = 0;
    m_searchField->ChangeValue(wxString());
}

void TarnwickFrame::GoToResult(const wxDataViewItem& item)
{
    const search_index* index = m_fileListModel->GetIndex();
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    const void* file = m_fileListModel->GetHandle(item);
    const std::shared_ptr<MergedArchive> merged = m_mergedView->GetArchive();
    if ((!index && !merged) || !archive || file == nullptr)
        return;
    std::vector<const void*> chain;
    if (index) {
        chain = index->directory_chain(m_fileListModel->GetResult(item));
    } else {
        // An occurrence in any archive goes to its path, where the last archive's is listed.
        chain = merged->directory_chain(file);
        const std::vector<const void*> holders = merged->holders(file);
        if (!holders.empty())
            file = holders.back();
    }
    if (chain.empty())
        return;
    // The tree learns each directory's parent as it lists the children: open the way down.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        m_treeView->Expand(wxDataViewItem(const_cast<void*>(chain[i])));
    const wxDataViewItem directory(const_cast<void*>(chain.back()));

    m_searchWorker->cancel();
    m_mergedView->CancelSearch();
    m_searchGeneration = 0;
    m_searchField->ChangeValue(wxString());
    m_treeView->Select(directory);
    m_treeView->EnsureVisible(directory);
    m_selectedItem = directory;
    m_fileListModel->SetDirectory(archive, directory.GetID());

    const wxDataViewItem row = m_fileListModel->FindHandle(file);
    m_fileListView->UnselectAll();
    if (row.IsOk()) {
        m_fileListView->Select(row);
        m_fileListView->SetCurrentItem(row);
        m_fileListView->EnsureVisible(row);
    }
    m_fileListView->SetFocus();
    RequestStatusUpdate();
}
