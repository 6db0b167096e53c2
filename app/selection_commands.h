// The file list's selection: its context menu (Extract..., Open, Copy Path), Ctrl+A and Ctrl+C,
// activating a file, dragging files or a directory out of the window, and the program's
// private folder for the files it opens or lets go.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_parts.h"

class wxFileDataObject;
class wxMenu;

class SelectionCommands {
public:
    explicit SelectionCommands(const BrowserParts& parts);
    // Removes the private folder.
    ~SelectionCommands();

    // Opens files with the desktop's default application; tests replace it. Returns false
    // when nothing could be started.
    using Launcher = std::function<bool(const wxString& path)>;
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // Asks where several files go, starting at `proposed`; empty when the user cancels. A
    // directory chooser by default; tests replace it.
    using FolderChooser = std::function<wxString(const wxString& proposed)>;
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Adds to the context menu of a single file: `file` is its handle.
    using MenuExtension = std::function<void(wxMenu& menu, const void* file)>;
    void SetMenuExtension(MenuExtension extension) { m_extendMenu = std::move(extension); }

    // The program's private folder for opened files (mode 0700), made on first use and removed
    // with the window; empty until then.
    const wxString& GetOpenFolder() const { return m_openFolder; }
    // The extract dialog for `item` (its archive path `path`), modal; its Open Folder goes
    // through the launcher. For every command of the window that extracts one item.
    void ShowExtractDialog(std::shared_ptr<Archive> archive, const void* item, std::string path,
                           bool isDirectory);
    void ExtractSelectedFiles();
    // Archive > Extract…: the selected files, or the selected sub-directory, or else the
    // directory the list shows.
    void ExtractSelectionOrDirectory();
    // Archive > Extract All…: every entry point.
    void ExtractAll();
    void OpenSelectedFiles();
    void CopySelectedPaths();
    // What a drag out of the window offers: the files of `rows`, or the directory `directory`
    // with everything below it, extracted into a fresh private folder. Null (after saying why)
    // when the extraction failed.
    wxFileDataObject* MakeDragData(const std::vector<wxDataViewItem>& rows);
    wxFileDataObject* MakeDirectoryDragData(const void* directory);

private:
    void ShowContextMenu();
    void ExtractFile(const wxDataViewItem& item);
    // Shows a sub-directory listed in the file list, in the tree and the list.
    void OpenDirectoryRow(const wxDataViewItem& item);
    void ExtractDirectory(const void* directory);
    std::vector<wxDataViewItem> SelectedFileRows() const;
    std::string NewPrivateFolder();
    void RemoveOpenFolder();
    // Extracts `rows` into a fresh private folder; the written files' paths, or none (after
    // saying why, with `caption`) on failure.
    std::optional<std::vector<wxString>> ExtractPrivately(const std::vector<wxDataViewItem>& rows,
                                                          const wxString& caption);
    void BindDragOut();

    BrowserParts m_parts;
    Launcher m_launcher;
    FolderChooser m_chooseFolder;
    MenuExtension m_extendMenu;
    wxString m_openFolder;
};
