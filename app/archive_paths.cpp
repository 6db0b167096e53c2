// Naming the file list's files by their paths inside the archive.
#include "app/archive_paths.h"

#include "archive/name_text.h"

// Names a file for the user: a listed file gets its entry point, directory path and own name,
// while a search result keeps the path its row already has.
wxString ListedFilePath(const BrowserParts& parts, const Archive& archive, const void* file)
{
    const void* directory = parts.fileListModel.GetDirectory();
    const void* entryPoint = directory;
    // Climbs until a parent is not OK, so entryPoint ends as the topmost ancestor, or stays the
    // directory itself when nothing is above it.
    for (wxDataViewItem up =
             parts.treeModel.GetParent(wxDataViewItem(const_cast<void*>(directory)));
         up.IsOk(); up = parts.treeModel.GetParent(up))
        entryPoint = up.GetID();
    return wxString(name_text(archive.name(entryPoint))) + "/" +
           wxString(name_text(parts.fileListModel.GetDirectoryPath())) +
           wxString(name_text(archive.name(file)));
}

wxString ShownFilePath(const BrowserParts& parts, const wxDataViewItem& item)
{
    if (parts.fileListModel.IsShowingResults())
        return parts.fileListModel.GetShownPath(item);
    const std::shared_ptr<Archive> archive = parts.treeModel.GetArchive();
    const void* file = parts.fileListModel.GetHandle(item);
    return archive && file ? ListedFilePath(parts, *archive, file) : wxString();
}
