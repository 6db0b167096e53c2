// Building the main window and wiring its events.
#include "app/tarnwick_frame.h"

#include <iterator>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "app/make_title.h"
#include "app/merged_view.h"
#include "app/settings.h"
#include "app/right_button_press.h"
#include "search/search_worker.h"

namespace {

// What a data view's frame takes from its width on each side; a little more than GTK's themes
// draw, so that the last column never ends under the edge.
constexpr int list_border = 3;

} // namespace

TarnwickFrame::TarnwickFrame(std::shared_ptr<Settings> settings)
    : m_settings(settings ? std::move(settings) : std::make_shared<Settings>())
{
    // In pixels of the usual 96 per inch: where the display is scaled up (Windows), the window
    // grows with its text, so that the columns that share its width still hold their values.
    Create(nullptr, wxID_ANY, MakeTitle(wxString()), wxDefaultPosition,
           wxWindow::FromDIP(wxSize(800, 600), nullptr), wxDEFAULT_FRAME_STYLE);

    m_treeModel = wxObjectDataPtr<ArchiveDirectoryTreeModel>(new ArchiveDirectoryTreeModel);
    m_fileListModel = wxObjectDataPtr<ArchiveFileListModel>(new ArchiveFileListModel);

    BuildMenuBar();
    BuildHelpMenu();
    BuildEditMenu();
    BuildArchiveMenu();

    // The only child of the frame, so it fills the client area; the left pane keeps its width
    // when the frame is resized.
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D);
    BuildTreeView();
    BuildPreviewSplitter();
    const int width = GetClientRect().width;
    const int sash = static_cast<int>(width * 0.25);
    // The columns share the width the list will have, not the window's: the right pane is what
    // the sash leaves, less the sash itself, and the list inside it loses its border and a
    // vertical scroll bar to its rows.
    const int paneWidth = width - sash - m_splitter->GetSashSize();
    BuildFileListView(paneWidth - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) -
                      2 * list_border);
    m_splitter->SplitVertically(m_treeView, m_previewSplitter, sash);
    BuildStatusBar();
    BuildPreview();
    BuildDropTarget();
    BindNavigationKeys();
    BindSelectionCommands();
    BuildMergedView();
    RestoreSettings();
    BindArchiveChangeCheck();
}

TarnwickFrame::~TarnwickFrame()
{
    // Results are handed over from the search thread: it ends before the window does.
    m_searchWorker.reset();
    m_mergedView.reset();
    RemoveOpenFolder();
    m_settings->Save();
    m_fileListModel.reset(nullptr);
    m_treeModel.reset(nullptr);
}

void TarnwickFrame::BuildMenuBar()
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    menuBar->Append(fileMenu, "&File");
    fileMenu->Append(wxID_OPEN, "&Open\tCtrl+O", wxEmptyString, wxITEM_NORMAL);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowOpenDialog(); }, wxID_OPEN);
    fileMenu->Append(wxID_EXIT, "&Exit\tAlt+F4", wxEmptyString, wxITEM_NORMAL);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(false); }, wxID_EXIT);
    SetMenuBar(menuBar);
}

void TarnwickFrame::BuildTreeView()
{
    m_treeView = new wxDataViewCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxDV_NO_HEADER);
    m_treeView->AssociateModel(m_treeModel.get());
    wxDataViewColumn* column = m_treeView->AppendTextColumn(
        wxString(), 0, wxDATAVIEW_CELL_ACTIVATABLE, wxCOL_WIDTH_DEFAULT, wxALIGN_NOT, 0);

    // The single column always spans the visible width, whatever the sash or frame do.
    m_treeView->Bind(wxEVT_SIZE, [this, column](wxSizeEvent& event) {
        column->SetWidth(m_treeView->GetClientSize().x);
        event.Skip();
    });
    m_treeView->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED,
                     [this](wxDataViewEvent& event) { ShowSelectedDirectory(event.GetItem()); });
    m_treeView->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED,
                     [this](wxDataViewEvent& event) { ToggleExpansion(event.GetItem()); });
    m_treeView->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU,
                     [this](wxDataViewEvent& event) { ShowTreeContextMenu(event.GetItem()); });
    // The context menu is popped up by the tree, so its command reaches the tree first.
    m_treeView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExtractContextItem(); },
                     wxID_EXECUTE);
}

void TarnwickFrame::BuildFileListView(int listWidth)
{
    // The right pane, above the preview: the search field above the list.
    auto* pane = new wxPanel(m_previewSplitter, wxID_ANY);
    BuildSearchField(pane);
    m_fileListView =
        new wxDataViewCtrl(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE);
    m_fileListView->AssociateModel(m_fileListModel.get());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_searchField, 0, wxEXPAND | wxBOTTOM, 2);
    sizer->Add(m_fileListView, 1, wxEXPAND);
    pane->SetSizer(sizer);

    struct ColumnSpec {
        const char* label;
        double share;
        wxAlignment alignment;
    };
    // By model column. The shares of every column together make the list's width, so that
    // the default layout shows every header whole; Name's share is what the others leave.
    static constexpr ColumnSpec specs[] = {
        {"Name", 0.28, wxALIGN_NOT},
        {"Size", 0.11, wxALIGN_RIGHT},
        {"Packed Size", 0.18, wxALIGN_RIGHT},
        {"Modified", 0.25, wxALIGN_RIGHT},
        {"From", 0.18, wxALIGN_NOT},
    };
    // Themes draw headers in bold, with room for a sort arrow: no share gives a column less.
    const wxFont headerFont = m_fileListView->GetFont().Bold();
    const auto headerWidth = [&](const char* label) {
        int width = 0;
        m_fileListView->GetTextExtent(label, &width, nullptr, nullptr, nullptr, &headerFont);
        return width + 24;
    };
    // Name takes what the others leave.
    std::vector<ListColumn> columns{{0, 0}};
    int othersWidth = 0;
    for (unsigned int modelColumn = 1; modelColumn < std::size(specs); ++modelColumn) {
        const ColumnSpec& wanted = specs[modelColumn];
        const int width =
            std::max(static_cast<int>(listWidth * wanted.share), headerWidth(wanted.label));
        columns.push_back({modelColumn, width});
        othersWidth += width;
    }
    columns[0].width = std::max(listWidth - othersWidth, headerWidth(specs[0].label));
    RestoreFileListColumns(columns);
    for (const ListColumn& column : columns) {
        if (column.modelColumn == 4)
            m_fromWidth = column.width;
        const ColumnSpec& columnSpec = specs[column.modelColumn];
        m_fileListView->AppendTextColumn(
            columnSpec.label, column.modelColumn, wxDATAVIEW_CELL_ACTIVATABLE, column.width,
            columnSpec.alignment,
            wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE);
    }
    m_fileListView->AllowMultiColumnSort(true);

    m_fileListView->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED,
                         [this](wxDataViewEvent& event) { ActivateFileListRow(event.GetItem()); });
    // A virtual list is never sorted by the control: it only moves the header's indicator.
    m_fileListView->Bind(wxEVT_DATAVIEW_COLUMN_SORTED, [this](wxDataViewEvent& event) {
        SortFileList(event.GetDataViewColumn());
    });
}

void TarnwickFrame::BuildMergedView()
{
    wxDataViewColumn* from = nullptr;
    for (unsigned int i = 0; i < m_fileListView->GetColumnCount(); ++i)
        if (m_fileListView->GetColumn(i)->GetModelColumn() == 4)
            from = m_fileListView->GetColumn(i);
    m_mergedView = std::make_unique<MergedView>(*this, *GetMenuBar()->GetMenu(0),
                                                *m_fileListView, *from, m_fromWidth);
}

void TarnwickFrame::ShowSelectedDirectory(const wxDataViewItem& item)
{
    // The toolkit selects a right-clicked row (clearing the selection first) while it handles
    // the press of the button, just before it reports the click: remember what the user had
    // selected before the first of those changes.
    if (!IsRightButtonPress())
        m_rightPressPending = false;
    else if (!m_rightPressPending) {
        m_rightPressPending = true;
        m_selectionAtRightPress = m_selectedItem;
    }
    m_selectedItem = item;
    m_fileListModel->SetDirectory(m_treeModel->GetArchive(), item.GetID());
}

void TarnwickFrame::ToggleExpansion(const wxDataViewItem& item)
{
    if (!item.IsOk() || !m_treeModel->IsContainer(item))
        return;
    if (m_treeView->IsExpanded(item))
        m_treeView->Collapse(item);
    else
        m_treeView->Expand(item);
}

void TarnwickFrame::SortFileList(wxDataViewColumn* column)
{
    if (column == nullptr)
        return;
    // Rows are renumbered by the sort; keep the selected file selected.
    const void* selected = m_fileListModel->GetHandle(m_fileListView->GetSelection());
    m_fileListModel->SortByColumn(column->GetModelColumn(), column->IsSortOrderAscending());
    if (selected != nullptr) {
        const wxDataViewItem item = m_fileListModel->FindHandle(selected);
        m_fileListView->Select(item);
        m_fileListView->EnsureVisible(item);
    }
}
