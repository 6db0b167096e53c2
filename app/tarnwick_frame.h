// The main window: File menu, and a splitter with the directory tree and the file list.
#pragma once

#include <memory>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "archive/archive.h"
#include "models/directory_tree_model.h"
#include "models/file_list_model.h"

class wxSplitterWindow;

class TarnwickFrame : public wxFrame {
public:
    TarnwickFrame();
    ~TarnwickFrame() override;

    // File > Open: asks for a file and opens it.
    void ShowOpenDialog();
    // Shows the archive at `path`, or says in a message box why it cannot; a failure leaves the
    // window as it was.
    void OpenArchive(const wxString& path);
    // Hands the archive to both views and walks down to the first directory worth showing.
    void ShowArchive(std::shared_ptr<Archive> archive);

    // For tests and tools that look at the window's parts.
    wxDataViewCtrl* GetTreeView() const { return m_treeView; }
    wxDataViewCtrl* GetFileListView() const { return m_fileListView; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    ArchiveDirectoryTreeModel* GetTreeModel() const { return m_treeModel.get(); }
    ArchiveFileListModel* GetFileListModel() const { return m_fileListModel.get(); }

private:
    void BuildMenuBar();
    void BuildTreeView();
    void BuildFileListView(int referenceWidth);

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

    // The toolkit selects a right-clicked row just before it reports the click; these let the
    // context menu put the earlier selection back.
    wxDataViewItem m_selectedItem;
    wxDataViewItem m_selectedBeforeBurst;
    bool m_inSelectionBurst = false;
};
