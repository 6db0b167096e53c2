// Starting a test of the shown archive.
#include "app/test_archive_command.h"

#include <wx/filename.h>

#include "app/go_to_path.h"
#include "verify/test_dialog.h"

TestArchiveCommand::TestArchiveCommand(const BrowserParts& parts, int menuId) : m_parts(parts)
{
    m_parts.window.Bind(wxEVT_MENU, [this](wxCommandEvent&) { TestArchive(); }, menuId);
    m_parts.window.Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(m_parts.treeModel.GetArchive() != nullptr); },
        menuId);
    m_parts.notifications.OnArchiveShown(
        [this](const std::shared_ptr<Archive>&, const wxString& path) {
            m_fileName = wxFileName(path).GetFullName();
        });
}

void TestArchiveCommand::TestArchive()
{
    std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (!archive)
        return;
    // Modeless: the window stays usable, and each test keeps the archive it was started on.
    auto* dialog = new TestDialog(&m_parts.window, archive, m_fileName);
    // A problem leads to its file while the window still shows the archive the test read.
    std::weak_ptr<Archive> tested = archive;
    dialog->SetGoTo([this, tested](const std::string& path) {
        const std::shared_ptr<Archive> shown = m_parts.treeModel.GetArchive();
        if (shown && shown == tested.lock() && GoToPath(m_parts, path)) {
            m_parts.window.Raise();
            m_parts.fileListView.SetFocus();
        }
    });
    dialog->Show();
}
