// Building the main window: its menus, splitters and views, and the controllers that give them
// their behaviour.
#include "app/tarnwick_frame.h"

#include <iterator>

#include <wx/aboutdlg.h>
#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "app/about_info.h"
#include "app/archive_opener.h"
#include "app/browser_parts.h"
#include "app/content_search_controller.h"
#include "app/directory_tree_controller.h"
#include "app/list_navigation.h"
#include "app/make_title.h"
#include "app/merged_view.h"
#include "app/path_bar.h"
#include "app/preview_controller.h"
#include "app/remembered_layout.h"
#include "app/search_controller.h"
#include "app/selection_commands.h"
#include "app/settings.h"
#include "app/status_summary.h"
#include "app/test_archive_command.h"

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
    // Folders first in the list, as file managers show them.
    m_fileListModel->SetShowDirectories(true);

    BuildMenuBar();

    // The only child of the frame, so it fills the client area; the left pane keeps its width
    // when the frame is resized.
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D);
    BuildTreeView();
    m_previewSplitter = new wxSplitterWindow(m_splitter, wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    // Like the main splitter, the first pane keeps its size when the window is resized (a
    // gravity set before the splitter has its real size would carry the sash away); neither
    // pane vanishes under the sash.
    m_previewSplitter->SetMinimumPaneSize(40);
    const int width = GetClientRect().width;
    const int sash = static_cast<int>(width * 0.25);
    // The columns share the width the list will have, not the window's: the right pane is what
    // the sash leaves, less the sash itself, and the list inside it loses its border and a
    // vertical scroll bar to its rows.
    const int paneWidth = width - sash - m_splitter->GetSashSize();
    wxWindow* listPane = BuildFileListPane(
        paneWidth - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) - 2 * list_border);
    m_splitter->SplitVertically(m_treeView, m_previewSplitter, sash);

    const BrowserParts parts = Parts();
    m_status = std::make_unique<StatusSummary>(parts);
    m_preview = std::make_unique<PreviewController>(parts, *m_previewSplitter, *listPane,
                                                    m_togglePreviewId, *m_settings);
    m_navigation = std::make_unique<ListNavigation>(parts);
    m_selectionCommands = std::make_unique<SelectionCommands>(parts);

    wxDataViewColumn* from = nullptr;
    for (unsigned int i = 0; i < m_fileListView->GetColumnCount(); ++i)
        if (m_fileListView->GetColumn(i)->GetModelColumn() == 4)
            from = m_fileListView->GetColumn(i);
    m_mergedView = std::make_unique<MergedView>(parts, *GetMenuBar()->GetMenu(0), *from,
                                                m_fromWidth);
    m_selectionCommands->SetMenuExtension([this](wxMenu& menu, const void* file) {
        m_mergedView->AppendFileItems(menu, file);
    });
    m_opener = std::make_unique<ArchiveOpener>(parts, *m_mergedView, *m_settings);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_opener->ShowOpenDialog(); }, wxID_OPEN);
    m_opener->AttachRecentMenu(*m_recentMenu);
    m_mergedView->SetStartFolder([this] { return m_opener->GetArchiveFolder(); });
    m_mergedView->SetOpener([this](const wxString& folder) { m_opener->OpenArchive(folder); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_selectionCommands->ExtractSelectionOrDirectory(); },
         m_extractId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_selectionCommands->ExtractAll(); },
         m_extractAllId);
    for (const int id : {m_extractId, m_extractAllId})
        Bind(
            wxEVT_UPDATE_UI,
            [this](wxUpdateUIEvent& event) { event.Enable(m_treeModel->GetArchive() != nullptr); },
            id);
    BuildToolBar();
    m_testCommand = std::make_unique<TestArchiveCommand>(parts, m_testArchiveId);
    m_contentSearch = std::make_unique<ContentSearchController>(parts, m_findInFilesId);
    // Last to hear of a new archive: the others are ready for it when the tree lists it.
    m_directoryTree = std::make_unique<DirectoryTreeController>(parts);
    m_directoryTree->SetExtractDialogShower(
        [this](std::shared_ptr<Archive> archive, const void* item, std::string path,
               bool isDirectory) {
            m_selectionCommands->ShowExtractDialog(std::move(archive), item, std::move(path),
                                                   isDirectory);
        });
    m_layout = std::make_unique<RememberedLayout>(parts, *m_splitter, *m_settings,
                                                  [this] { return m_mergedView->GetFromWidth(); });
}

TarnwickFrame::~TarnwickFrame()
{
    // Results are handed over from the search threads: they end before the window does.
    m_contentSearch.reset();
    m_search.reset();
    m_pathBar.reset();
    m_layout.reset();
    m_directoryTree.reset();
    m_testCommand.reset();
    m_opener.reset();
    m_mergedView.reset();
    m_selectionCommands.reset(); // removes the private folder
    m_navigation.reset();
    m_preview.reset();
    m_status.reset();
    m_settings->Save();
    m_fileListModel.reset(nullptr);
    m_treeModel.reset(nullptr);
}

void TarnwickFrame::OpenArchive(const wxString& path)
{
    m_opener->OpenArchive(path);
}

void TarnwickFrame::ShowArchive(std::shared_ptr<Archive> archive)
{
    m_notifications.ArchiveShown(archive, wxString());
}

BrowserParts TarnwickFrame::Parts()
{
    return BrowserParts{*this,       *m_treeModel,    *m_fileListModel,
                        *m_treeView, *m_fileListView, m_notifications};
}

PreviewPane* TarnwickFrame::GetPreviewPane() const
{
    return m_preview->GetPane();
}

wxTextCtrl* TarnwickFrame::GetSearchField() const
{
    return m_search->GetField();
}

void TarnwickFrame::BuildMenuBar()
{
    auto* menuBar = new wxMenuBar;

    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_OPEN, "&Open\tCtrl+O", wxEmptyString, wxITEM_NORMAL);
    m_recentMenu = new wxMenu;
    fileMenu->AppendSubMenu(m_recentMenu, "Recent &Archives");
    fileMenu->Append(wxID_EXIT, "&Exit\tAlt+F4", wxEmptyString, wxITEM_NORMAL);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(false); }, wxID_EXIT);
    menuBar->Append(fileMenu, "&File");
    // Where other programs end and close their window.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'Q', wxID_EXIT}, {wxACCEL_CTRL, 'W', wxID_EXIT}};
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    auto* editMenu = new wxMenu;
    editMenu->Append(wxID_FIND, "&Find...\tCtrl+F", wxEmptyString, wxITEM_NORMAL);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_search->FocusField(); }, wxID_FIND);
    m_findInFilesId =
        editMenu->Append(wxID_ANY, "Find in &Files...\tCtrl+Shift+F",
                         "Search the content of the archive's files for a text")->GetId();
    menuBar->Append(editMenu, "&Edit");

    auto* archiveMenu = new wxMenu;
    m_extractId = archiveMenu
                      ->Append(wxID_ANY, L"&Extract\u2026\tCtrl+E",
                               "Extract the selected files, or the directory shown")
                      ->GetId();
    m_extractAllId =
        archiveMenu->Append(wxID_ANY, L"Extract &All\u2026", "Extract every entry point")
            ->GetId();
    archiveMenu->AppendSeparator();
    m_testArchiveId = archiveMenu
                          ->Append(wxID_ANY, "&Test Archive\tCtrl+T",
                                   "Check every file and checksum of the archive", wxITEM_NORMAL)
                          ->GetId();
    menuBar->Append(archiveMenu, "&Archive");

    auto* viewMenu = new wxMenu;
    m_togglePreviewId = viewMenu
                            ->AppendCheckItem(wxID_ANY, "&Preview\tF3",
                                              "Show the selected file's content below the list")
                            ->GetId();
    menuBar->Append(viewMenu, "&View");

    // The last menu, where desktops look for it.
    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT, "&About", wxEmptyString, wxITEM_NORMAL);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { wxAboutBox(MakeAboutInfo(), this); }, wxID_ABOUT);
    menuBar->Append(helpMenu, "&Help");

    SetMenuBar(menuBar);
}

void TarnwickFrame::BuildToolBar()
{
    // Text beside the icons: the commands people look for, without a row of their own for the
    // labels.
    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_HORZ_TEXT | wxTB_FLAT);
    const auto icon = [](const wxArtID& id) {
        return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, wxSize(16, 16));
    };
    tools->AddTool(wxID_OPEN, "Open", icon(wxART_FILE_OPEN), "Open an archive (Ctrl+O)");
    tools->AddTool(m_extractId, "Extract", icon(wxART_FILE_SAVE_AS),
                   "Extract the selected files, or the directory shown (Ctrl+E)");
    tools->AddTool(m_testArchiveId, "Test", icon(wxART_TICK_MARK),
                   "Check every file and checksum of the archive (Ctrl+T)");
    tools->AddTool(wxID_FIND, "Find", icon(wxART_FIND), "Find files by name (Ctrl+F)");
    tools->Realize();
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
}

wxWindow* TarnwickFrame::BuildFileListPane(int listWidth)
{
    // The right pane, above the preview: the search field above the list.
    auto* pane = new wxPanel(m_previewSplitter, wxID_ANY);
    m_fileListView =
        new wxDataViewCtrl(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE);
    m_fileListView->AssociateModel(m_fileListModel.get());
    m_search = std::make_unique<SearchController>(Parts(), *pane);
    m_pathBar = std::make_unique<PathBar>(Parts(), *pane);
    // The field comes before the list when the keyboard goes round.
    m_search->GetField()->MoveBeforeInTabOrder(m_fileListView);
    // Where the list is on the left, the search field on the right, above the list.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pathBar->GetPanel(), 1, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
    m_search->GetField()->SetMinSize(wxSize(FromDIP(200), -1));
    top->Add(m_search->GetField(), 0, wxALIGN_CENTRE_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxBOTTOM, 2);
    sizer->Add(m_fileListView, 1, wxEXPAND);
    pane->SetSizer(sizer);
    BuildFileListColumns(listWidth);
    return pane;
}

int TarnwickFrame::RestoredListWidth(int listWidth) const
{
    // The window comes back at its remembered size, with its sash where it was: the list gains
    // or loses what they add to or take from the first window.
    const int width = m_settings->ReadInt("Window/Width", -1, 1, 32767);
    const int sash = m_settings->ReadInt("Window/Sash", -1, 1, 32767);
    const int built = static_cast<int>(GetClientRect().width * 0.25);
    int restored = listWidth;
    if (width > 0)
        restored += width - GetSize().x;
    if (sash > 0)
        restored -= sash - built;
    return restored;
}

void TarnwickFrame::BuildFileListColumns(int listWidth)
{
    struct ColumnSpec {
        const char* label;
        double share;
        wxAlignment alignment;
    };
    // By model column. The shares of every column together make the list's width, so that
    // the default layout shows every header whole; Name's share is what the others leave.
    static constexpr ColumnSpec specs[] = {
        {"Name", 0.28, wxALIGN_NOT},
        {"Size", 0.15, wxALIGN_RIGHT},
        {"Packed Size", 0.16, wxALIGN_RIGHT},
        {"Modified", 0.23, wxALIGN_RIGHT},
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
    RestoreFileListColumns(*m_settings, columns, RestoredListWidth(listWidth));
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
    // A long name, or a result's whole path, keeps its end in view: the file's own name.
    for (unsigned int i = 0; i < m_fileListView->GetColumnCount(); ++i)
        if (m_fileListView->GetColumn(i)->GetModelColumn() == 0)
            m_fileListView->GetColumn(i)->GetRenderer()->EnableEllipsize(wxELLIPSIZE_MIDDLE);
}
