// The file list's selection: its context menu (Extract..., Open, Copy Path), Ctrl+A and Ctrl+C,
// and the program's private folder for opened files.
#include "app/tarnwick_frame.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "archive/name_text.h"
#include "extract/destination_choice.h"
#include "extract/extract_files.h"
#include "extract/path_component.h"

namespace {

// Ids of the list's context menu; the menu is popped up by the list, so its commands reach
// the list before anything else.
enum { ID_OPEN_SELECTED = wxID_HIGHEST + 150 };

// Shows a run of several files in a progress dialog; the dialog goes with the run.
class DialogProgress final : public extract_progress {
public:
    // The maximum of 100 only stands until the run calls range(). No abort flag is given, so the
    // user cannot cancel and the result of Update() in yield() carries nothing to act on.
    DialogProgress(const wxString& title, wxWindow* parent)
        : m_dialog(title, wxString(), 100, parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE)
    {
    }
    // A maximum of at least 1 keeps the dialog valid for a run that reports a total of 0.
    void range(int total) override { m_dialog.SetRange(total > 0 ? total : 1); }
    // Counts and texts are only stored here and in status(); the window changes when the run calls
    // yield(), which passes on the latest of both at once.
    void value(int done) override { m_done = done; }
    void status(const std::wstring& text) override { m_text = wxString(text); }
    void yield() override { m_dialog.Update(m_done, m_text); }

private:
    wxProgressDialog m_dialog;
    int m_done = 0;
    wxString m_text;
};

} // namespace

void TarnwickFrame::BindSelectionCommands()
{
    // Starting an application and asking for a folder go through function members, so the commands
    // below depend only on their results: false when nothing could be started, an empty string
    // when the user cancelled.
    m_launcher = [](const wxString& path) { return wxLaunchDefaultApplication(path); };
    m_chooseFolder = [this](const wxString& proposed) {
        wxDirDialog chooser(this, "Extract files to", proposed, wxDD_DEFAULT_STYLE);
        return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
    };

    m_fileListView->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU,
                         [this](wxDataViewEvent&) { ShowFileListContextMenu(); });
    m_fileListView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExtractSelectedFiles(); },
                         wxID_EXECUTE);
    m_fileListView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelectedFiles(); },
                         ID_OPEN_SELECTED);
    m_fileListView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopySelectedPaths(); }, wxID_COPY);
    // Modifiers are compared for equality, so Ctrl+Shift+A is not taken as Ctrl+A. Every other key
    // must be skipped, or the list would lose its own handling such as arrow movement.
    m_fileListView->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.GetModifiers() == wxMOD_CONTROL && key == 'A') {
            m_fileListView->SelectAll();
            // Asked for directly, so the status bar does not depend on SelectAll() sending a
            // selection event.
            RequestStatusUpdate();
        } else if (event.GetModifiers() == wxMOD_CONTROL && key == 'C') {
            CopySelectedPaths();
        } else {
            event.Skip();
        }
    });
}

void TarnwickFrame::ActivateFileListRow(const wxDataViewItem& item)
{
    if (m_fileListModel->IsShowingResults())
        GoToResult(item);
    else
        ExtractFile(item);
}

// Gives the commands below their rows: selected items without a handle, or with the corrupt_item
// marker, are dropped, so callers may use each handle as a file. Each item is paired with its
// current row number and sorted by it: clicks on rows 7, 2 and 5 come back as 2, 5, 7. The result
// is empty when nothing usable is selected.
std::vector<wxDataViewItem> TarnwickFrame::SelectedFileRows() const
{
    wxDataViewItemArray selected;
    m_fileListView->GetSelections(selected);
    std::vector<std::pair<unsigned int, wxDataViewItem>> rows;
    for (const wxDataViewItem& item : selected) {
        const void* file = m_fileListModel->GetHandle(item);
        if (file != nullptr && file != corrupt_item)
            rows.emplace_back(m_fileListModel->GetRow(item), item);
    }
    // In the order the list shows them, whatever order the clicks came in.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxDataViewItem> items;
    for (const auto& row : rows)
        items.push_back(row.second);
    return items;
}

wxString TarnwickFrame::ShownPath(const wxDataViewItem& item) const
{
    // Search results carry their own path; SelectedFilePath() builds one from the directory being
    // listed, which fits only a plain directory listing.
    if (m_fileListModel->IsShowingResults())
        return m_fileListModel->GetShownPath(item);
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    const void* file = m_fileListModel->GetHandle(item);
    return archive && file ? SelectedFilePath(*archive, file) : wxString();
}

void TarnwickFrame::ShowFileListContextMenu()
{
    if (SelectedFileRows().empty())
        return;
    // PopupMenu() returns only after the menu has closed, so a local menu lives long enough.
    wxMenu menu;
    menu.Append(wxID_EXECUTE, "Extract...", wxEmptyString, wxITEM_NORMAL);
    menu.Append(ID_OPEN_SELECTED, "Open", wxEmptyString, wxITEM_NORMAL);
    menu.Append(wxID_COPY, "Copy Path\tCtrl+C", wxEmptyString, wxITEM_NORMAL);
    m_fileListView->PopupMenu(&menu);
}

void TarnwickFrame::CopySelectedPaths()
{
    // Every path ends in a newline, the last one too. The text stays empty when no usable row is
    // selected, which Ctrl+C can meet since it bypasses the menu's check; the clipboard then keeps
    // its content.
    wxString text;
    for (const wxDataViewItem& item : SelectedFileRows())
        text += ShownPath(item) + "\n";
    if (text.empty())
        return;
    // Holds the clipboard open until the end of the function; if it could not be opened, nothing
    // is copied. SetData() takes ownership of the new data object.
    wxClipboardLocker locker;
    if (!!locker)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

void TarnwickFrame::ExtractSelectedFiles()
{
    const std::vector<wxDataViewItem> rows = SelectedFileRows();
    // A single file takes the same route as activating its row; only two or more go on to the
    // folder choice and the shared progress dialog.
    if (rows.size() == 1) {
        ExtractFile(rows.front());
        return;
    }
    // This shared pointer keeps the archive alive while the dialogs below run, whatever the model
    // shows by then.
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (rows.empty() || !archive)
        return;
    const wxString folder = m_chooseFolder(DefaultExtractDirectory());
    if (folder.empty())
        return;

    std::vector<chosen_file> files;
    for (const wxDataViewItem& item : rows)
        files.push_back({m_fileListModel->GetHandle(item), ShownPath(item).utf8_string()});
    const wxString caption = "Extract Files";
    try {
        // Declared outside the inner block so that the counts outlive the progress dialog, which
        // must be gone before the message box appears.
        extract_counts counts;
        {
            DialogProgress progress(caption, this);
            counts = extract_files(*archive, files, folder.utf8_string(), progress);
        }
        // Reached only when extract_files() did not throw, so a failed run leaves the remembered
        // folder as it was.
        RememberExtractDirectory(folder);
        wxMessageBox(wxString::Format("Extracted %llu files to %s",
                                      static_cast<unsigned long long>(counts.files), folder),
                     caption, wxOK | wxICON_INFORMATION | wxCENTRE, this);
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), caption, wxOK | wxICON_ERROR | wxCENTRE,
                     this);
    }
    // Runs after success and failure alike, but not when the user cancelled the folder choice.
    CheckArchiveOnDisk();
}

void TarnwickFrame::OpenSelectedFiles()
{
    const std::vector<wxDataViewItem> rows = SelectedFileRows();
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (rows.empty() || !archive)
        return;
    const wxString caption = "Open";
    // Private to the user (mkdtemp makes it 0700), one folder per program run, and a fresh one
    // inside it for each Open, so that a file still open in an application is never replaced.
    std::string batch;
    // The program's folder is made at the first Open and reused by later ones. mkdtemp replaces
    // the X's inside the pattern itself, so afterwards the string is the real path, for example
    // /tmp/tarnwick-a1B2c3 with /tmp/tarnwick-a1B2c3/open-d4E5f6 inside it. On failure
    // m_openFolder stays empty and the next Open tries again.
    if (m_openFolder.empty()) {
        std::string pattern = wxFileName::GetTempDir().utf8_string() + "/tarnwick-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_openFolder = wxString::FromUTF8(pattern);
    }
    if (!m_openFolder.empty()) {
        std::string pattern = m_openFolder.utf8_string() + "/open-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            batch = pattern;
    }
    // Covers both failures, since no batch folder is attempted without the outer one.
    if (batch.empty()) {
        wxMessageBox("Could not create a temporary folder to open the files in", caption,
                     wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }

    std::vector<chosen_file> files;
    for (const wxDataViewItem& item : rows)
        files.push_back({m_fileListModel->GetHandle(item), ShownPath(item).utf8_string()});
    // The launch loop builds its paths from these names, so they have to agree with the names
    // extract_files() gives the same list in the batch folder.
    const std::vector<std::wstring> names = side_by_side_names(*archive, files);
    try {
        // Being local to the try block, the dialog closes before any application is started or an
        // error is shown.
        DialogProgress progress(caption, this);
        extract_files(*archive, files, batch, progress);
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), caption, wxOK | wxICON_ERROR | wxCENTRE,
                     this);
        CheckArchiveOnDisk();
        // After a failed extraction nothing is opened, not even files already written.
        return;
    }
    // A file that no application takes is reported and the loop goes on with the rest.
    for (const std::wstring& name : names) {
        const wxString path = wxString::FromUTF8(batch + "/" + native_path_text(name));
        if (!m_launcher(path))
            wxMessageBox("No application could open " + path, caption,
                         wxOK | wxICON_ERROR | wxCENTRE, this);
    }
}

void TarnwickFrame::RemoveOpenFolder()
{
    // Nothing was opened, or the folder was already removed; remove_all must not be given an empty
    // path.
    if (m_openFolder.empty())
        return;
    // remove_all does not follow symbolic links: only the folder's own entries go.
    std::error_code ignored;
    // The error_code overload reports failure without throwing. The name is cleared whatever the
    // outcome, so a later Open would make a new folder.
    std::filesystem::remove_all(std::filesystem::path(m_openFolder.utf8_string()), ignored);
    m_openFolder.clear();
}
