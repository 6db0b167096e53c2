// The open dialog, the error box, the drop target and the check of the archive on disk.
#include "app/archive_opener.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/file_system_name.h"
#include "app/make_title.h"
#include "app/merged_view.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "archive/name_text.h"
#include "archive/open_archive.h"
#include "io/mapped_file.h"

namespace {

// Messages carry paths as UTF-8; anything else still shows, byte for byte.
wxString message_text(const char* message)
{
    wxString text = wxString::FromUTF8(message);
    if (text.empty() && *message != '\0')
        text = wxString(name_text(std::string_view(message)));
    return text;
}

// How many archives File > Recent Archives remembers.
constexpr int recent_count = 9;

// The labels keep their familiar forms; the patterns say what they mean to a user of Linux to a
// toolkit that matches them literally and with case: "*.*" would hide names without a dot.
wxString OpenWildcard() { return "SGA files (*.sga)|*.[sS][gG][aA]|All files (*.*)|*"; }

class ArchiveDropTarget : public wxFileDropTarget {
public:
    explicit ArchiveDropTarget(std::function<void(const wxString&)> open) : m_open(std::move(open))
    {
    }

    // The first file or folder of the drop is opened (a folder: every archive below it as one);
    // the others are passed over.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        for (const wxString& name : names) {
            if (wxFileName::FileExists(name) || wxFileName::DirExists(name)) {
                m_open(name);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void(const wxString&)> m_open;
};

} // namespace

ArchiveOpener::ArchiveOpener(const BrowserParts& parts, MergedView& merged, Settings& settings)
    : m_parts(parts), m_merged(merged)
{
    wxFrame& window = m_parts.window;
    // Opened once the drop is over: an error box inside the drop would hold up the file manager
    // that is waiting for the drop's answer.
    window.SetDropTarget(new ArchiveDropTarget([this](const wxString& path) {
        m_parts.window.CallAfter([this, path] { OpenArchive(path); });
    }));

    m_parts.notifications.OnArchiveShown([this](const std::shared_ptr<Archive>&,
                                                const wxString& path) {
        m_archivePath = path;
        m_archiveChangeReported = false;
    });
    m_parts.notifications.OnArchiveRead([this] { CheckArchiveOnDisk(); });
    // Browsing reads the tables while the views paint, outside any command of ours: look once
    // the events of a moment are handled. A modal dialog of ours looks for itself when it ends.
    window.Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (m_parts.window.IsEnabled())
            CheckArchiveOnDisk();
    });

    m_archiveFolder = settings.ReadString("Folders/LastArchive");
    for (int i = 1; i <= recent_count; ++i) {
        const wxString path = settings.ReadString(wxString::Format("Recent/Archive%d", i));
        if (!path.empty())
            m_recent.push_back(path);
    }
    window.Bind(wxEVT_CLOSE_WINDOW, [this, &settings](wxCloseEvent& event) {
        settings.Write("Folders/LastArchive", m_archiveFolder);
        for (int i = 1; i <= recent_count; ++i)
            settings.Write(wxString::Format("Recent/Archive%d", i),
                           static_cast<std::size_t>(i) <= m_recent.size() ? m_recent[i - 1]
                                                                         : wxString());
        event.Skip();
    });
}

void ArchiveOpener::AttachRecentMenu(wxMenu& menu)
{
    m_recentMenu = &menu;
    m_recentFirstId = wxWindow::NewControlId(recent_count);
    m_parts.window.Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            const auto index = static_cast<std::size_t>(event.GetId() - m_recentFirstId);
            if (index < m_recent.size())
                OpenArchive(wxString(m_recent[index]));
        },
        m_recentFirstId, m_recentFirstId + recent_count - 1);
    FillRecentMenu();
}

void ArchiveOpener::Remember(const wxString& path)
{
    const wxString absolute = wxFileName(path).GetAbsolutePath();
    std::erase(m_recent, absolute);
    m_recent.insert(m_recent.begin(), absolute);
    if (m_recent.size() > static_cast<std::size_t>(recent_count))
        m_recent.resize(recent_count);
    FillRecentMenu();
}

void ArchiveOpener::FillRecentMenu()
{
    if (!m_recentMenu)
        return;
    while (m_recentMenu->GetMenuItemCount() > 0)
        m_recentMenu->Destroy(m_recentMenu->FindItemByPosition(0));
    for (std::size_t i = 0; i < m_recent.size(); ++i) {
        // A name's '&' is no mnemonic here.
        wxString label = m_recent[i];
        label.Replace("&", "&&");
        m_recentMenu->Append(m_recentFirstId + static_cast<int>(i),
                             wxString::Format("&%zu %s", i + 1, label));
    }
    if (m_recent.empty())
        m_recentMenu->Append(wxID_ANY, "(none yet)")->Enable(false);
}

void ArchiveOpener::ShowOpenDialog()
{
    wxString path;
    {
        // Where the last archive came from, while that folder is still there.
        const wxString folder = wxDirExists(m_archiveFolder) ? m_archiveFolder : wxString();
        wxFileDialog dialog(&m_parts.window, "Choose an SGA file", folder, wxString(),
                            OpenWildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
        if (dialog.ShowModal() != wxID_OK)
            return;
        wxArrayString paths;
        dialog.GetPaths(paths);
        // Several chosen together are seen as one, in the order given.
        if (paths.size() > 1) {
            m_merged.OpenArchives(paths);
            return;
        }
        if (paths.empty())
            return;
        path = paths[0];
    }
    OpenArchive(path);
}

void ArchiveOpener::OpenArchive(const wxString& path)
{
    if (wxDirExists(path)) {
        const std::shared_ptr<Archive> before = m_parts.treeModel.GetArchive();
        m_merged.OpenFolder(path);
        if (m_parts.treeModel.GetArchive() != before) {
            m_archiveFolder = wxFileName::DirName(path).GetPath();
            Remember(path);
        }
        return;
    }
    try {
        // The file system's own name, which is how the dialog got the name in the first place.
        const std::string native = ToFileSystemName(path);
        std::shared_ptr<File> file;
        if (!native.empty())
            file = open_mapped_file(native.c_str());
        if (!file)
            throw std::runtime_error("Could not open " + std::string(path.utf8_str().data()));
        std::shared_ptr<Archive> archive = open_archive(std::move(file));
        m_parts.notifications.ArchiveShown(archive, path);
        m_parts.window.SetTitle(MakeTitle(path));
        m_archiveFolder = wxFileName(path).GetPath();
        AddToRecentFiles(path);
        Remember(path);
    } catch (const std::exception& error) {
        wxMessageBox(message_text(error.what()), "Error opening SGA", wxOK | wxICON_ERROR,
                     &m_parts.window);
    }
}

void ArchiveOpener::CheckArchiveOnDisk()
{
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (!archive || m_archiveChangeReported)
        return;
    if (!archive_changed_on_disk(*archive))
        return;
    m_archiveChangeReported = true; // once per archive, also while the question is open

    // What the views show may now be zeros where the tables were, and nothing more can be read.
    if (m_archivePath.empty()) {
        wxMessageBox("The archive changed on disk while it was shown.", "Archive changed",
                     wxOK | wxICON_WARNING, &m_parts.window);
        return;
    }
    if (wxMessageBox("The archive " + m_archivePath +
                         " changed on disk while it was shown.\n\nOpen it again?",
                     "Archive changed", wxYES_NO | wxICON_WARNING, &m_parts.window) == wxYES)
        OpenArchive(wxString(m_archivePath));
}
