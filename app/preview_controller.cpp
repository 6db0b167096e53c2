// Showing, hiding and updating the preview pane below the file list.
#include "app/preview_controller.h"

#include <wx/filedlg.h>
#include <wx/ffile.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>

#include "formats/name_list.h"

#include "app/archive_paths.h"
#include "app/settings.h"
#include "preview/preview_pane.h"

namespace {

// Keeps the preview pane in step with the file list. Selection changes and replaced rows only
// request an update; Update then reads the current selection and shows that file or clears the
// pane. ShowPreview splits and unsplits the window, with m_sash holding the position while the
// pane is hidden, and PreviewFile shows a given file regardless of the selection. The shown state,
// sash and names path are read from the settings at construction and written back by Store when
// the window closes.
constexpr int max_sash = 32767;

} // namespace

// m_rowsReplaced is declared after m_update, so it is built later and destroyed earlier, and its
// callback finds m_update alive. The window needs its menu bar before this runs, since ShowPreview
// checks an item in it.
PreviewController::PreviewController(const BrowserParts& parts, wxSplitterWindow& splitter,
                                     wxWindow& listPane, int toggleId, Settings& settings)
    : m_parts(parts), m_splitter(splitter), m_listPane(listPane), m_toggleId(toggleId),
      m_settings(settings), m_update(parts.window, [this] { Update(); }),
      m_rowsReplaced(parts.fileListModel, [this] { m_update.Request(); })
{
    // A child of the splitter, which destroys it; m_pane does not own it.
    m_pane = new PreviewPane(&m_splitter);
    m_parts.window.Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { ShowPreview(event.IsChecked()); },
        m_toggleId);

    // SplitHorizontally takes 0 as the middle and a negative position as a distance from the
    // bottom, so the limits passed here start at 1.
    m_sash = m_settings.ReadInt("Preview/Sash", m_parts.window.GetClientSize().y / 2, 1, max_sash);
    // Starts unsplit with the pane hidden, so ShowPreview finds the same state whichever way the
    // stored setting goes.
    m_splitter.Initialize(&m_listPane);
    m_pane->Hide();
    ShowPreview(m_settings.ReadBool("Preview/Shown", true));

    m_parts.fileListView.Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        m_update.Request();
        // Lets other handlers of the selection change run as well.
        event.Skip();
    });
    m_parts.notifications.OnShowFile(
        [this](const std::shared_ptr<Archive>& archive, const void* file, const std::string& path) {
            PreviewFile(archive, file, path);
        });
    m_parts.window.Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        Store();
        // Without this the window's own close handling would not run and it would stay open.
        event.Skip();
    });

    // Beside View > Preview.
    wxMenu* viewMenu = nullptr;
    if (m_parts.window.GetMenuBar()->FindItem(m_toggleId, &viewMenu) && viewMenu) {
        m_namesId = viewMenu->Append(wxID_ANY, "Game Data &Names...",
                                     "Names for the keys of older game data tables")->GetId();
        m_parts.window.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ChooseGameDataNames(); },
                            m_namesId);
    }
    // A list that is gone or unreadable now is left out quietly: the keys show as hashes.
    const wxString remembered = m_settings.ReadString("Preview/GameDataNames");
    if (!remembered.empty() && wxFileExists(remembered))
        UseGameDataNames(remembered);
}

bool PreviewController::UseGameDataNames(const wxString& path)
{
    wxFFile file(path, "rb");
    wxString problem;
    std::string text;
    if (!file.IsOpened()) {
        problem = "It cannot be opened.";
    } else {
        const wxFileOffset length = file.Length();
        // A failed Length is negative and leaves the buffer empty. The test below checks the
        // length first, because reading 0 bytes would otherwise pass as success; a file that is
        // really empty is accepted.
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        if (length < 0 || file.Read(text.data(), text.size()) != text.size())
            problem = "It cannot be read.";
    }
    if (!problem.empty()) {
        wxMessageBox("Could not use " + path + " as the game data names. " + problem,
                     "Game Data Names", wxOK | wxICON_ERROR, &m_parts.window);
        return false;
    }
    // Reached only after a complete read, so a failure leaves both the remembered path and the
    // pane's names as they were.
    m_namesPath = path;
    m_pane->SetGameDataNames(
        std::make_shared<const formats::name_list>(formats::name_list::parse(text)));
    return true;
}

void PreviewController::ChooseGameDataNames()
{
    wxFileDialog dialog(&m_parts.window, "Game Data Names", wxString(), m_namesPath,
                        "Text files (*.txt)|*.txt|All files|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        UseGameDataNames(dialog.GetPath());
}

void PreviewController::ShowPreview(bool show)
{
    if (show && !m_splitter.IsSplit()) {
        m_pane->Show();
        m_splitter.SplitHorizontally(&m_listPane, m_pane, m_sash);
    } else if (!show && m_splitter.IsSplit()) {
        // Taken before Unsplit, while the splitter still has a sash; the next split puts it back
        // there.
        m_sash = m_splitter.GetSashPosition();
        m_splitter.Unsplit(m_pane);
    }
    // Calls from the constructor and PreviewFile do not come through the menu, so the check mark
    // is set here.
    m_parts.window.GetMenuBar()->Check(m_toggleId, show);
    m_update.Request();
}

void PreviewController::Update()
{
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    const void* file = m_parts.fileListModel.GetHandle(m_parts.fileListView.GetSelection());
    // Nothing is read for a hidden preview.
    if (!m_splitter.IsSplit() || !archive || file == nullptr) {
        m_pane->Clear();
        return;
    }
    m_pane->ShowFile(archive, file, ListedFilePath(m_parts, *archive, file).utf8_string());
}

void PreviewController::Store()
{
    const bool shown = m_splitter.IsSplit();
    m_settings.Write("Preview/Shown", shown);
    // While split, the splitter has the live position, which the user may have dragged; m_sash is
    // current only while the pane is hidden.
    m_settings.Write("Preview/Sash", shown ? m_splitter.GetSashPosition() : m_sash);
    if (!m_namesPath.empty())
        m_settings.Write("Preview/GameDataNames", m_namesPath);
}

// The archive is moved into the deferred call, which keeps it alive until then even if the window
// turns to another one meanwhile.
void PreviewController::PreviewFile(std::shared_ptr<Archive> archive, const void* file,
                                    std::string path)
{
    if (!m_splitter.IsSplit())
        ShowPreview(true);
    // After the update that showing the pane asked for, which shows the selected file.
    m_parts.window.CallAfter([this, archive = std::move(archive), file, path = std::move(path)] {
        m_pane->ShowFile(archive, file, path);
    });
}
