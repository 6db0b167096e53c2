// Opening an archive: File > Open, a path handed over (a file, or a folder of archives), an
// archive dropped on the window, the title, the recent files, and noticing that the shown
// archive changed on disk.
#pragma once

#include <vector>

#include <memory>

#include <wx/string.h>

#include "app/browser_parts.h"

class MergedView;
class wxMenu;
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

    // The folder the last archive came from, or the last folder opened: where the open dialogs
    // start.
    const wxString& GetArchiveFolder() const { return m_archiveFolder; }
    // The archives and folders opened, the last first; File > Recent Archives lists them.
    const std::vector<wxString>& GetRecent() const { return m_recent; }
    // Fills File > Recent Archives, and keeps it filled as archives are opened.
    void AttachRecentMenu(wxMenu& menu);

private:
    BrowserParts m_parts;
    MergedView& m_merged;
    // Where the open dialog starts: the folder of the archive opened last.
    wxString m_archiveFolder;
    void Remember(const wxString& path);
    void FillRecentMenu();
    std::vector<wxString> m_recent;
    wxMenu* m_recentMenu = nullptr;
    int m_recentFirstId = 0;
    // The path the shown archive was opened from, and whether its change was reported.
    wxString m_archivePath;
    bool m_archiveChangeReported = false;
};
