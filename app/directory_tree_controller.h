// The directory tree: which directory the list shows, the walk down to the first directory worth
// showing when an archive is shown, expanding on activation, and the context menu's Extract.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/browser_parts.h"

class DirectoryTreeController {
public:
    explicit DirectoryTreeController(const BrowserParts& parts);

    // How the context menu's Extract opens the extract dialog for a directory: the window's
    // one way to do it (SelectionCommands::ShowExtractDialog).
    using ExtractDialogShower = std::function<void(std::shared_ptr<Archive> archive,
                                                   const void* item, std::string path,
                                                   bool isDirectory)>;
    void SetExtractDialogShower(ExtractDialogShower show) { m_showExtractDialog = std::move(show); }

private:
    // Hands the archive to the tree and walks down through a single entry point and directories
    // that hold no files and one sub-directory.
    void ShowArchive(std::shared_ptr<Archive> archive);
    // Selects `directory` in the tree and lists its files.
    void ShowDirectory(const wxDataViewItem& directory);
    void ShowSelectedDirectory(const wxDataViewItem& item);
    void ListDirectory(const wxDataViewItem& directory);
    void ToggleExpansion(const wxDataViewItem& item);
    void ShowContextMenu(const wxDataViewItem& item);
    void ExtractContextItem();

    BrowserParts m_parts;
    ExtractDialogShower m_showExtractDialog;
    // The directory selected in the tree, whose files the list shows.
    wxDataViewItem m_selectedItem;
    wxDataViewItem m_contextItem;
    // The toolkit selects a right-clicked row just before it reports the click; the selection
    // before the press of the button lets the context menu put it back.
    wxDataViewItem m_selectionAtRightPress;
    bool m_rightPressPending = false;
};
