// Opening an archive: File > Open, a path handed over (a file, or a folder of archives), an
// archive dropped on the window, the title, the recent files, and noticing that the shown
// archive changed on disk.
#pragma once

#include <memory>

#include <wx/string.h>

#include "app/browser_parts.h"

class MergedView;
class Settings;

class ArchiveOpener {
public:
    // Several archives, or a folder, are opened as one by `merged`. The folder the open dialog
    // starts in comes from `settings` and goes back there when the window closes.
    ArchiveOpener(const BrowserParts& parts, MergedView& merged, Settings& settings);

    // File > Open: asks for a file and opens it.
    void ShowOpenDialog();
    // Shows the archive at `path` (every archive below it as one, for a folder), or says in a
    // message box why it cannot; a failure leaves the window as it was.
    void OpenArchive(const wxString& path);
    // When the shown archive changed on disk under its mappings (another process truncated or
    // rewrote it), says so once and offers to open it again; otherwise does nothing.
    void CheckArchiveOnDisk();

private:
    BrowserParts m_parts;
    MergedView& m_merged;
    // Where the open dialog starts: the folder of the archive opened last.
    wxString m_archiveFolder;
    // The path the shown archive was opened from, and whether its change was reported.
    wxString m_archivePath;
    bool m_archiveChangeReported = false;
};
