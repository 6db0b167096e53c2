// The main window: menus, a splitter with the directory tree, the file list and the preview, a
// status bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "archive/archive.h"
#include "models/directory_tree_model.h"
#include "models/file_list_model.h"

class MergedView;
class PreviewPane;
class Settings;
class search_worker;
struct search_results;
class wxSplitterWindow;
class wxFileDataObject;
class wxTextCtrl;

class TarnwickFrame : public wxFrame {
public:
    // The window takes its size, layout and folders from `settings` and writes them back there
    // when it closes; without settings it starts as on a first run and remembers nothing.
    explicit TarnwickFrame(std::shared_ptr<Settings> settings = nullptr);
    ~TarnwickFrame() override;

    // File > Open: asks for a file and opens it.
    void ShowOpenDialog();
    // Shows the archive at `path` (every archive below it as one, for a folder), or says in a
    // message box why it cannot; a failure leaves the window as it was.
    void OpenArchive(const wxString& path);
    // Hands the archive to both views and walks down to the first directory worth showing.
    void ShowArchive(std::shared_ptr<Archive> archive);

    // When the shown archive changed on disk under its mappings (another process truncated or
    // rewrote it), says so once and offers to open it again; otherwise does nothing.
    void CheckArchiveOnDisk();

    // Many archives as one: opening a folder or several archives, the From column.
    MergedView& GetMergedView() const { return *m_mergedView; }
    // Shows `file` of `archive` in the preview (shown first if hidden), whatever is selected.
    void PreviewFile(std::shared_ptr<Archive> archive, const void* file, std::string path);

    // Archive > Test Archive: tests the shown archive in a modeless dialog (frame_test.cpp).
    void TestArchive();

    // For tests and tools that look at the window's parts.
    wxDataViewCtrl* GetTreeView() const { return m_treeView; }
    wxDataViewCtrl* GetFileListView() const { return m_fileListView; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    // The file list above, the preview below.
    wxSplitterWindow* GetPreviewSplitter() const { return m_previewSplitter; }
    PreviewPane* GetPreviewPane() const { return m_previewPane; }
    ArchiveDirectoryTreeModel* GetTreeModel() const { return m_treeModel.get(); }
    ArchiveFileListModel* GetFileListModel() const { return m_fileListModel.get(); }
    // Whatever part of the window remembers something reads it from here while it is built and
    // writes it back when the window closes; the file is written as the window goes.
    Settings& GetSettings() const { return *m_settings; }
    wxTextCtrl* GetSearchField() const { return m_searchField; }

    // Find (frame_search.cpp). Searches the whole archive for `text` as the field does;
    // empty text returns to the directory selected in the tree.
    void StartSearch(const wxString& text);
    // Shows the directory of a result row in the tree and the file selected in the list.
    void GoToResult(const wxDataViewItem& item);

    // The selected files of the list (frame_selection.cpp).
    // Opens files with the desktop's default application; tests replace it. Returns false
    // when nothing could be started.
    using Launcher = std::function<bool(const wxString& path)>;
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // Asks where several files go, starting at `proposed`; empty when the user cancels. A
    // directory chooser by default; tests replace it.
    using FolderChooser = std::function<wxString(const wxString& proposed)>;
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // The program's private folder for opened files (mode 0700), made on first use and removed
    // with the window; empty until then.
    const wxString& GetOpenFolder() const { return m_openFolder; }
    void ExtractSelectedFiles();
    void OpenSelectedFiles();
    void CopySelectedPaths();
    // What a drag out of the window offers: the files of `rows`, or the directory `directory`
    // with everything below it, extracted into a fresh private folder. Null (after saying why)
    // when the extraction failed.
    wxFileDataObject* MakeDragData(const std::vector<wxDataViewItem>& rows);
    wxFileDataObject* MakeDirectoryDragData(const void* directory);

private:
    // A file list column in display order: which model column, how wide.
    struct ListColumn {
        unsigned int modelColumn;
        int width;
    };

    void BuildMenuBar();
    void BuildHelpMenu();
    void BuildArchiveMenu();
    void BuildTreeView();
    // `listWidth`: the width the list shows its columns in at the window's size.
    void BuildFileListView(int listWidth);
    void BuildStatusBar();
    void BuildDropTarget();
    void BuildMergedView();
    void BindNavigationKeys();
    void BuildEditMenu();
    void BuildSearchField(wxWindow* parent);
    void BindSelectionCommands();
    void ShowSearchResults(search_results results);
    void EndSearch();
    void ResetSearch(std::shared_ptr<Archive> archive);
    void ShowFileListContextMenu();
    void ActivateFileListRow(const wxDataViewItem& item);
    std::vector<wxDataViewItem> SelectedFileRows() const;
    wxString ShownPath(const wxDataViewItem& item) const;
    void RemoveOpenFolder();
    std::string NewPrivateFolder();
    // Extracts `rows` into a fresh private folder; the written files' paths, or none (after
    // saying why, with `caption`) on failure.
    std::optional<std::vector<wxString>> ExtractPrivately(const std::vector<wxDataViewItem>& rows,
                                                          const wxString& caption);
    void BindDragOut();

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

    // The preview of the selected file (frame_preview.cpp).
    void BuildPreviewSplitter();
    void BuildPreview();
    void ShowPreview(bool show);
    void RequestPreviewUpdate();
    void UpdatePreview();
    void StorePreviewSettings();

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
    wxTextCtrl* m_searchField = nullptr;
    std::unique_ptr<search_worker> m_searchWorker;
    std::unique_ptr<MergedView> m_mergedView;
    // The From column's width as the list was built (computed or remembered).
    int m_fromWidth = 0;
    // The request whose results the list is waiting for; older ones are dropped on arrival.
    std::uint64_t m_searchGeneration = 0;
    Launcher m_launcher;
    FolderChooser m_chooseFolder;
    wxString m_openFolder;
    wxDataViewItem m_contextItem;
    wxSplitterWindow* m_previewSplitter = nullptr;
    PreviewPane* m_previewPane = nullptr;
    // Where the preview's sash stands while the preview is hidden.
    int m_previewSash = 0;
    bool m_previewUpdatePending = false;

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
