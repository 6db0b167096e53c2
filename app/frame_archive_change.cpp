// Noticing that the shown archive changed on disk, and offering to open it again.
#include "app/tarnwick_frame.h"

#include <wx/msgdlg.h>

void TarnwickFrame::BindArchiveChangeCheck()
{
    // Browsing reads the tables while the views paint, outside any command of ours: look once
    // the events of a moment are handled. A modal dialog of ours looks for itself when it ends.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (IsEnabled())
            CheckArchiveOnDisk();
    });
}

void TarnwickFrame::CheckArchiveOnDisk()
{
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (!archive || m_archiveChangeReported)
        return;
    if (!archive_changed_on_disk(*archive))
        return;
    m_archiveChangeReported = true; // once per archive, also while the question is open

    // What the views show may now be zeros where the tables were, and nothing more can be read.
    if (m_archivePath.empty()) {
        wxMessageBox("The archive changed on disk while it was shown.", "Archive changed",
                     wxOK | wxICON_WARNING, this);
        return;
    }
    if (wxMessageBox("The archive " + m_archivePath +
                         " changed on disk while it was shown.\n\nOpen it again?",
                     "Archive changed", wxYES_NO | wxICON_WARNING, this) == wxYES)
        OpenArchive(wxString(m_archivePath));
}
