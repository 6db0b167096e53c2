// The preview of the selected file: a splitter below the file list, View > Preview, and keeping
// the pane on the list's selection.
#include "app/tarnwick_frame.h"

#include <functional>

#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/weakref.h>

#include "app/settings.h"
#include "preview/preview_pane.h"

namespace {

const int ID_TogglePreview = wxWindow::NewControlId();
constexpr int max_sash = 32767;

// Hears when the file list's rows are replaced: a new directory or archive leaves nothing
// selected without a selection event.
class RowsReplacedNotifier : public wxDataViewModelNotifier {
public:
    explicit RowsReplacedNotifier(std::function<void()> replaced)
        : m_replaced(std::move(replaced))
    {
    }

    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override { return true; }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        m_replaced();
        return true;
    }
    void Resort() override {}

private:
    std::function<void()> m_replaced;
};

} // namespace

void TarnwickFrame::BuildPreviewSplitter()
{
    m_previewSplitter = new wxSplitterWindow(m_splitter, wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    // Like the main splitter, the first pane keeps its size when the window is resized (a
    // gravity set before the splitter has its real size would carry the sash away); neither
    // pane vanishes under the sash.
    m_previewSplitter->SetMinimumPaneSize(40);
}

void TarnwickFrame::BuildPreview()
{
    m_previewPane = new PreviewPane(m_previewSplitter);

    wxMenuBar* bar = GetMenuBar();
    auto* viewMenu = new wxMenu;
    viewMenu->AppendCheckItem(ID_TogglePreview, "&Preview\tF3",
                              "Show the selected file's content below the list");
    // Before Help, which comes last.
    const int help = bar->FindMenu("&Help");
    if (help == wxNOT_FOUND)
        bar->Append(viewMenu, "&View");
    else
        bar->Insert(static_cast<size_t>(help), viewMenu, "&View");
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ShowPreview(event.IsChecked()); },
         ID_TogglePreview);

    const Settings& settings = GetSettings();
    m_previewSash = settings.ReadInt("Preview/Sash", GetClientSize().y / 2, 1, max_sash);
    m_previewSplitter->Initialize(m_fileListView->GetParent());
    m_previewPane->Hide();
    ShowPreview(settings.ReadBool("Preview/Shown", true));

    wxWeakRef<TarnwickFrame> self(this);
    m_fileListModel->AddNotifier(new RowsReplacedNotifier([self] {
        if (self)
            self->RequestPreviewUpdate();
    }));
    m_fileListView->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        RequestPreviewUpdate();
        event.Skip();
    });
}

void TarnwickFrame::ShowPreview(bool show)
{
    if (show && !m_previewSplitter->IsSplit()) {
        m_previewPane->Show();
        m_previewSplitter->SplitHorizontally(m_fileListView->GetParent(), m_previewPane,
                                             m_previewSash);
    } else if (!show && m_previewSplitter->IsSplit()) {
        m_previewSash = m_previewSplitter->GetSashPosition();
        m_previewSplitter->Unsplit(m_previewPane);
    }
    GetMenuBar()->Check(ID_TogglePreview, show);
    RequestPreviewUpdate();
}

void TarnwickFrame::RequestPreviewUpdate()
{
    // After the change is complete: a sort clears the rows and selects the file again.
    if (m_previewUpdatePending)
        return;
    m_previewUpdatePending = true;
    CallAfter([this] {
        m_previewUpdatePending = false;
        UpdatePreview();
    });
}

void TarnwickFrame::UpdatePreview()
{
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    const void* file = m_fileListModel->GetHandle(m_fileListView->GetSelection());
    // Nothing is read for a hidden preview.
    if (!m_previewSplitter->IsSplit() || !archive || file == nullptr) {
        m_previewPane->Clear();
        return;
    }
    m_previewPane->ShowFile(archive, file, SelectedFilePath(*archive, file).utf8_string());
}

void TarnwickFrame::StorePreviewSettings()
{
    const bool shown = m_previewSplitter->IsSplit();
    GetSettings().Write("Preview/Shown", shown);
    GetSettings().Write("Preview/Sash",
                        shown ? m_previewSplitter->GetSashPosition() : m_previewSash);
}

void TarnwickFrame::PreviewFile(std::shared_ptr<Archive> archive, const void* file,
                                std::string path)
{
    if (!m_previewSplitter->IsSplit())
        ShowPreview(true);
    // After the update that showing the pane asked for, which shows the selected file.
    CallAfter([this, archive = std::move(archive), file, path = std::move(path)] {
        m_previewPane->ShowFile(archive, file, path);
    });
}
