// The main window: menus, a splitter with the directory tree and the file list, a status bar.
#pragma once

#include <memory>
#include <vector>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "archive/archive.h"
#include "models/directory_tree_model.h"
#include "models/file_list_model.h"

class Settings;
class wxSplitterWindow;

class TarnwickFrame : public wxFrame {
public:
    // The window takes its size, layout and folders from `settings` and writes them back there
    // when it closes; without settings it starts as on a first run and remembers nothing.
    explicit TarnwickFrame(std::shared_ptr<Settings> settings = nullptr);
    ~TarnwickFrame() override;

    // File > Open: asks for a file and opens it.
    void ShowOpenDialog();
    // Shows the archive at `path`, or says in a message box why it cannot; a failure leaves the
    // window as it was.
    void OpenArchive(const wxString& path);
    // Hands the archive to both views and walks down to the first directory worth showing.
    void ShowArchive(std::shared_ptr<Archive> archive);

    // When the shown archive changed on disk under its mappings (another process truncated or
    // rewrote it), says so once and offers to open it again; otherwise does nothing.
    void CheckArchiveOnDisk();

    // For tests and tools that look at the window's parts.
    wxDataViewCtrl* GetTreeView() const { return m_treeView; }
    wxDataViewCtrl* GetFileListView() const { return m_fileListView; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    ArchiveDirectoryTreeModel* GetTreeModel() const { return m_treeModel.get(); }
    ArchiveFileListModel* GetFileListModel() const { return m_fileListModel.get(); }
    // Whatever part of the window remembers something reads it from here while it is built and
    // writes it back when the window closes; the file is written as the window goes.
    Settings& GetSettings() const { return *m_settings; }

private:
    // A file list column in display order: which model column, how wide.
    struct ListColumn {
        unsigned int modelColumn;
        int width;
    };

    void BuildMenuBar();
    void BuildHelpMenu();
    void BuildTreeView();
    void BuildFileListView(int referenceWidth);
    void BuildStatusBar();
    void BuildDropTarget();
    void BindNavigationKeys();

    // Remembering (frame_settings.cpp).
    // Replaces the computed widths and order with the remembered ones, where they are sound.
    void RestoreFileListColumns(std::vector<ListColumn>& columns) const;
    void RestoreSettings();
    void StoreSettings();
    void NoteOpenedArchive(const wxString& path);

    // Saying where the user is (frame_status.cpp).
    void RequestStatusUpdate();
    void UpdateStatusBar();
    wxString DirectorySummaryText(const std::shared_ptr<Archive>& archive, const void* directory);
    wxString SelectedFilePath(const Archive& archive, const void* file) const;

    // Keyboard in the file list (frame_keys.cpp).
    void ShowParentDirectory();
    void JumpToTypedName(wxChar typed);
    void BindArchiveChangeCheck();

    void ShowSelectedDirectory(const wxDataViewItem& item);
    void ToggleExpansion(const wxDataViewItem& item);
    void SortFileList(wxDataViewColumn* column);
    void ShowTreeContextMenu(const wxDataViewItem& item);
    void ExtractContextItem();
    void ExtractFile(const wxDataViewItem& item);

    wxObjectDataPtr<ArchiveDirectoryTreeModel> m_treeModel;
    wxObjectDataPtr<ArchiveFileListModel> m_fileListModel;
    wxSplitterWindow* m_splitter = nullptr;
    wxDataViewCtrl* m_treeView = nullptr;
    wxDataViewCtrl* m_fileListView = nullptr;
    wxDataViewItem m_contextItem;

    std::shared_ptr<Settings> m_settings;
    // The frame's rectangle while neither maximised nor minimised, to come back to.
    wxRect m_normalGeometry;
    // Where the open dialog starts: the folder of the archive opened last.
    wxString m_archiveFolder;
    bool m_statusUpdatePending = false;
    // The status text of the listed directory, kept while only the rows' order changes.
    std::weak_ptr<Archive> m_summaryArchive;
    const void* m_summaryDirectory = nullptr;
    wxString m_summaryText;
    // Type-ahead in the file list: what was typed, when, and the row it found.
    wxString m_typedPrefix;
    long m_lastTypedAt = 0;
    unsigned int m_typedMatchRow = 0;

    // The toolkit selects a right-clicked row just before it reports the click; the selection
    // before the press of the button lets the context menu put it back.
    wxDataViewItem m_selectedItem;
    wxDataViewItem m_selectionAtRightPress;
    bool m_rightPressPending = false;

    // The path the shown archive was opened from, and whether its change was reported.
    wxString m_archivePath;
    bool m_archiveChangeReported = false;
};
