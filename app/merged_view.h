// The window's part for many archives as one: File > Open Folder..., opening a folder or several
// archives together, the file list's From column, the other archives that hold a file.
#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/browser_parts.h"
#include "archive/archive.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"

class wxDataViewColumn;
class wxMenu;

class MergedView {
public:
    // Adds "Open Folder..." below File > Open, and binds the file list's context commands.
    // `fromWidth`: the From column's width whenever it shows.
    MergedView(const BrowserParts& parts, wxMenu& fileMenu, wxDataViewColumn& fromColumn,
               int fromWidth);
    ~MergedView();

    void ShowOpenFolderDialog();
    // Where the Open Folder dialog starts: the folder last used.
    void SetStartFolder(std::function<wxString()> folder) { m_startFolder = std::move(folder); }
    // The folder the dialog starts in now; empty for the toolkit's default.
    wxString GetOpenFolderStart() const;
    // What opens the folder chosen there (so that it is remembered); OpenFolder without one.
    void SetOpener(std::function<void(const wxString&)> open) { m_open = std::move(open); }
    // Shows every archive below `folder`, or `paths` in that order, as one. Archives that cannot
    // be opened are named once in a message box and left out; when none opens, the window stays
    // as it was.
    void OpenFolder(const wxString& folder);
    void OpenArchives(const wxArrayString& paths);

    // The From column's width, also while it is hidden (when the toolkit says 0), to remember.
    int GetFromWidth() const;

    // Adds "Other Archives" to the file list's context menu when other archives hold `file`:
    // one submenu per archive, with Extract... and Preview.
    void AppendFileItems(wxMenu& menu, const void* file);

private:
    void Show(archive_set set, const wxString& titlePath);
    // The window shows `archive`: the From column shows for many archives only.
    void ArchiveShown(const std::shared_ptr<Archive>& archive);
    void ExtractOther(std::size_t index);
    void PreviewOther(std::size_t index);
    std::string PathOf(const MergedArchive& archive, const void* file) const;

    BrowserParts m_parts;
    std::function<wxString()> m_startFolder;
    std::function<void(const wxString&)> m_open;
    wxDataViewColumn& m_fromColumn;
    int m_fromWidth;
    std::shared_ptr<MergedArchive> m_archive;
    // The other holders the open context menu offers, by item.
    std::vector<const void*> m_others;
};
