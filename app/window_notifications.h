// What the parts of the main window tell each other. The frame connects them: a part announces
// what happened or asks for something here, and never calls another part directly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dataview.h>
#include <wx/string.h>

#include "archive/archive.h"

class WindowNotifications {
public:
    // The window shows `archive` now. `path` is the file it was opened from; empty for many
    // archives as one and for an archive handed over without a file.
    using ArchiveShownHandler =
        std::function<void(const std::shared_ptr<Archive>& archive, const wxString& path)>;
    // The tree's directory, whose files the list shows when it shows no search results; the
    // invalid item for the root.
    using DirectoryHandler = std::function<void(const wxDataViewItem& directory)>;
    // A file of `archive` with its path (UTF-8) inside it; `source` names the archive of many
    // that this copy comes from when it is not the one listed, and is empty otherwise.
    using FileHandler =
        std::function<void(const std::shared_ptr<Archive>& archive, const void* file,
                           const std::string& path, const wxString& source)>;
    using Handler = std::function<void()>;

    void OnArchiveShown(ArchiveShownHandler handler);
    void OnDirectoryShown(DirectoryHandler handler);
    void OnShowDirectory(DirectoryHandler handler);
    void OnSelectionChanged(Handler handler);
    void OnShowFile(FileHandler handler);
    void OnArchiveRead(Handler handler);

    // Announcements, heard in the order the handlers were added.
    void ArchiveShown(const std::shared_ptr<Archive>& archive, const wxString& path) const;
    void DirectoryShown(const wxDataViewItem& directory) const;
    // The program moved the file list's selection or gave it new results to select from (the
    // list itself reports the user's own changes).
    void SelectionChanged() const;
    // A command read the archive's contents (an extraction, a drag); a file that changed on
    // disk under it is noticed now.
    void ArchiveRead() const;

    // Requests: show `directory` in the tree and its files in the list; show `file` in the
    // preview (shown first if hidden), whatever is selected.
    void ShowDirectory(const wxDataViewItem& directory) const;
    void ShowFile(const std::shared_ptr<Archive>& archive, const void* file,
                  const std::string& path, const wxString& source = wxString()) const;

private:
    std::vector<ArchiveShownHandler> m_archiveShown;
    std::vector<DirectoryHandler> m_directoryShown;
    std::vector<DirectoryHandler> m_showDirectory;
    std::vector<Handler> m_selectionChanged;
    std::vector<FileHandler> m_showFile;
    std::vector<Handler> m_archiveRead;
};
