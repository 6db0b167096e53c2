// The main window: menus, a splitter with the directory tree, the file list and the preview, a
// status bar. Each capability of the window is a controller of its own; the frame builds the
// menus and the splitters, places the controllers' widgets and connects the controllers through
// the window's notifications.
#pragma once

#include <memory>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "app/window_notifications.h"
#include "archive/archive.h"
#include "models/directory_tree_model.h"
#include "models/file_list_model.h"

class ArchiveOpener;
class ContentSearchController;
struct BrowserParts;
class DirectoryTreeController;
class ListNavigation;
class MergedView;
class PathBar;
class PreviewController;
class PreviewPane;
class RememberedLayout;
class SearchController;
class SelectionCommands;
class Settings;
class StatusSummary;
class TestArchiveCommand;
class wxMenu;
class wxSplitterWindow;
class wxTextCtrl;

class TarnwickFrame : public wxFrame {
public:
    // The window takes its size, layout and folders from `settings` and writes them back there
    // when it closes; without settings it starts as on a first run and remembers nothing.
    explicit TarnwickFrame(std::shared_ptr<Settings> settings = nullptr);
    ~TarnwickFrame() override;

    // Shows the archive at `path` (every archive below it as one, for a folder), or says in a
    // message box why it cannot; a failure leaves the window as it was.
    void OpenArchive(const wxString& path);
    // Hands the archive to both views and walks down to the first directory worth showing.
    void ShowArchive(std::shared_ptr<Archive> archive);

    // The window's capabilities, for tests and tools that drive them.
    ArchiveOpener& GetOpener() const { return *m_opener; }
    SearchController& GetSearch() const { return *m_search; }
    ContentSearchController& GetContentSearch() const { return *m_contentSearch; }
    SelectionCommands& GetSelectionCommands() const { return *m_selectionCommands; }
    PreviewController& GetPreview() const { return *m_preview; }
    TestArchiveCommand& GetTestCommand() const { return *m_testCommand; }
    // Many archives as one: opening a folder or several archives, the From column.
    MergedView& GetMergedView() const { return *m_mergedView; }
    // Where the list is, above it.
    PathBar& GetPathBar() const { return *m_pathBar; }

    // For tests and tools that look at the window's parts.
    wxDataViewCtrl* GetTreeView() const { return m_treeView; }
    wxDataViewCtrl* GetFileListView() const { return m_fileListView; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    // The file list above, the preview below.
    wxSplitterWindow* GetPreviewSplitter() const { return m_previewSplitter; }
    PreviewPane* GetPreviewPane() const;
    wxTextCtrl* GetSearchField() const;
    ArchiveDirectoryTreeModel* GetTreeModel() const { return m_treeModel.get(); }
    ArchiveFileListModel* GetFileListModel() const { return m_fileListModel.get(); }
    // Whatever part of the window remembers something reads it from here while it is built and
    // writes it back when the window closes; the file is written as the window goes.
    Settings& GetSettings() const { return *m_settings; }

private:
    // What the controllers share; the views exist from then on.
    BrowserParts Parts();
    void BuildMenuBar();
    void BuildTreeView();
    void BuildToolBar();
    // `listWidth`: the width the list shows its columns in at the window's size.
    wxWindow* BuildFileListPane(int listWidth);
    void BuildFileListColumns(int listWidth);
    // The width the list will have once the window takes its remembered size and sash.
    int RestoredListWidth(int listWidth) const;

    std::shared_ptr<Settings> m_settings;
    wxObjectDataPtr<ArchiveDirectoryTreeModel> m_treeModel;
    wxObjectDataPtr<ArchiveFileListModel> m_fileListModel;
    wxSplitterWindow* m_splitter = nullptr;
    wxSplitterWindow* m_previewSplitter = nullptr;
    wxDataViewCtrl* m_treeView = nullptr;
    wxDataViewCtrl* m_fileListView = nullptr;
    // The From column's width as the list was built (computed or remembered).
    int m_fromWidth = 0;
    int m_togglePreviewId = 0;
    int m_testArchiveId = 0;
    int m_extractId = 0;
    int m_extractAllId = 0;
    wxMenu* m_recentMenu = nullptr;
    int m_findInFilesId = 0;

    WindowNotifications m_notifications;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<PathBar> m_pathBar;
    std::unique_ptr<StatusSummary> m_status;
    std::unique_ptr<PreviewController> m_preview;
    std::unique_ptr<ListNavigation> m_navigation;
    std::unique_ptr<SelectionCommands> m_selectionCommands;
    std::unique_ptr<MergedView> m_mergedView;
    std::unique_ptr<ArchiveOpener> m_opener;
    std::unique_ptr<TestArchiveCommand> m_testCommand;
    std::unique_ptr<DirectoryTreeController> m_directoryTree;
    std::unique_ptr<RememberedLayout> m_layout;
    std::unique_ptr<ContentSearchController> m_contentSearch;
};
