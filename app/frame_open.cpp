// Opening an archive from the window: the open dialog, the error box and the walk down the tree.
#include "app/tarnwick_frame.h"

#include <stdexcept>
#include <string>
#include <unordered_set>

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include "app/file_system_name.h"
#include "app/make_title.h"
#include "app/merged_view.h"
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

// The labels keep their familiar forms; the patterns say what they mean to a user of Linux to a
// toolkit that matches them literally and with case: "*.*" would hide names without a dot.
wxString OpenWildcard() { return "SGA files (*.sga)|*.[sS][gG][aA]|All files (*.*)|*"; }

// How far opening walks down a chain of single directories (the entry point counts as one).
constexpr std::size_t OpenWalkLevels = 32;

} // namespace

void TarnwickFrame::ShowOpenDialog()
{
    wxString path;
    {
        // Where the last archive came from, while that folder is still there.
        const wxString folder = wxDirExists(m_archiveFolder) ? m_archiveFolder : wxString();
        wxFileDialog dialog(this, "Choose an SGA file", folder, wxString(), OpenWildcard(),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
        if (dialog.ShowModal() != wxID_OK)
            return;
        wxArrayString paths;
        dialog.GetPaths(paths);
        // Several chosen together are seen as one, in the order given.
        if (paths.size() > 1) {
            m_mergedView->OpenArchives(paths);
            return;
        }
        if (paths.empty())
            return;
        path = paths[0];
    }
    OpenArchive(path);
}

void TarnwickFrame::OpenArchive(const wxString& path)
{
    if (wxDirExists(path)) {
        m_mergedView->OpenFolder(path);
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
        ShowArchive(std::move(archive));
        SetTitle(MakeTitle(path));
        NoteOpenedArchive(path);
        m_archivePath = path;
    } catch (const std::exception& error) {
        wxMessageBox(message_text(error.what()), "Error opening SGA", wxOK | wxICON_ERROR, this);
    }
}

void TarnwickFrame::ShowArchive(std::shared_ptr<Archive> archive)
{
    m_archivePath.clear(); // OpenArchive sets it for an archive opened from a path
    m_archiveChangeReported = false;
    m_mergedView->ArchiveShown(archive);
    ResetSearch(archive);
    m_treeModel->SetArchive(archive);

    // Down through a single entry point and directories that hold no files and one
    // sub-directory. A looping hierarchy leads back to a directory already entered: stop at the
    // last new one rather than go round. Each level the tree expands costs more than the last,
    // so the walk stops after a few levels that no real archive nests beyond, and opening takes
    // as long whatever the depth.
    const void* node = nullptr;
    std::unordered_set<const void*> entered;
    while (archive && archive->files(node).count == 0 && entered.size() < OpenWalkLevels) {
        const item_range below = archive->directories(node);
        if (below.count != 1 || !entered.insert(below.first).second)
            break;
        node = below.first;
        m_treeView->Expand(wxDataViewItem(const_cast<void*>(node)));
    }
    m_selectedItem = wxDataViewItem(const_cast<void*>(node));
    if (m_selectedItem.IsOk())
        m_treeView->SetCurrentItem(m_selectedItem);

    m_fileListModel->SetDirectory(std::move(archive), node);
}
