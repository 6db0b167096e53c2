// The Archive menu: testing the shown archive while it stays browsable.
#include "app/tarnwick_frame.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include "verify/test_dialog.h"

void TarnwickFrame::BuildArchiveMenu()
{
    auto* archiveMenu = new wxMenu;
    const int testId = archiveMenu
                           ->Append(wxID_ANY, "&Test Archive\tCtrl+T",
                                    "Check every file and checksum of the archive", wxITEM_NORMAL)
                           ->GetId();
    // After File, before Help, which stays last.
    wxMenuBar* menuBar = GetMenuBar();
    const int help = menuBar->FindMenu("Help");
    if (help == wxNOT_FOUND)
        menuBar->Append(archiveMenu, "&Archive");
    else
        menuBar->Insert(static_cast<size_t>(help), archiveMenu, "&Archive");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { TestArchive(); }, testId);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(m_treeModel->GetArchive() != nullptr); },
        testId);
}

void TarnwickFrame::TestArchive()
{
    std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (!archive)
        return;
    // Modeless: the window stays usable, and each test keeps the archive it was started on.
    auto* dialog =
        new TestDialog(this, std::move(archive), wxFileName(m_archivePath).GetFullName());
    dialog->Show();
}
