// The file list's selection commands, the drags out of the window and the private folder.
#include "app/selection_commands.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app/archive_paths.h"
#include "app/open_refusal.h"
#include "app/private_folder.h"
#include "app/view_key_window.h"
#include "archive/name_text.h"
#include "archive/number_text.h"
#include "extract/destination_choice.h"
#include "extract/extract_dialog.h"
#include "extract/extract_directory.h"
#include "extract/extract_files.h"
#include "extract/path_component.h"
#include "extract/signal_cleanup.h"

namespace {

// Ids of the list's context menu; the menu is popped up by the list, so its commands reach
// the list before anything else.
enum { ID_OPEN_SELECTED = wxID_HIGHEST + 150 };

// Shows a run of several files in a progress dialog; the dialog goes with the run.
class DialogProgress final : public extract_progress {
public:
    // The maximum of 100 only stands until range() is called. With wxPD_CAN_ABORT the dialog gets
    // its Cancel button, which yield() learns of through Update().
    DialogProgress(const wxString& title, wxWindow* parent)
        : m_dialog(title, wxString(), 100, parent,
                   wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT)
    {
    }
    // The dialog needs a maximum above zero, so a run that reports a total of 0 gets a range of 1.
    void range(int total) override { m_dialog.SetRange(total > 0 ? total : 1); }
    // value() and status() only store what they are told; the dialog shows it at the next yield().
    void value(int done) override { m_done = done; }
    void status(const std::wstring& text) override { m_text = wxString(text); }
    // Update() runs first, whatever m_stop says, so the dialog keeps painting and taking clicks.
    // Its false means Cancel, and the `|| m_stop` holds on to that: once stopped, a later Update()
    // that returns true cannot resume the run.
    void yield() override { m_stop = !m_dialog.Update(m_done, m_text) || m_stop; }
    // The dialog's Cancel: the run ends before its next file, keeping those written.
    bool stop_requested() override { return m_stop; }

private:
    wxProgressDialog m_dialog;
    int m_done = 0;
    wxString m_text;
    bool m_stop = false;
};

} // namespace

SelectionCommands::SelectionCommands(const BrowserParts& parts) : m_parts(parts)
{
    m_launcher = [](const wxString& path) { return wxLaunchDefaultApplication(path); };
    // A cancelled chooser gives an empty string, which ExtractSelectedFiles() takes as the order
    // to do nothing.
    m_chooseFolder = [this](const wxString& proposed) {
        wxDirDialog chooser(&m_parts.window, "Extract files to", proposed, wxDD_DEFAULT_STYLE);
        return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
    };

    wxDataViewCtrl& list = m_parts.fileListView;
    list.Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, [this](wxDataViewEvent&) { ShowContextMenu(); });
    list.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExtractSelectedFiles(); }, wxID_EXECUTE);
    list.Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelectedFiles(); }, ID_OPEN_SELECTED);
    BindDragOut();
    list.Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopySelectedPaths(); }, wxID_COPY);
    KeyWindow(list).Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.GetModifiers() == wxMOD_CONTROL && key == 'A') {
            // The selection is changed from code here, so the listeners are told of it explicitly.
            m_parts.fileListView.SelectAll();
            m_parts.notifications.SelectionChanged();
        } else if (event.GetModifiers() == wxMOD_CONTROL && key == 'C') {
            CopySelectedPaths();
        } else {
            event.Skip();
        }
    });
    // Activating a file of a directory extracts it, a sub-directory opens, and a search result
    // is the search's to go to.
    list.Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) {
        // The search controller binds this event on the same list and skips it in just the
        // opposite case. Each activation is therefore handled once, whichever of the two handlers
        // runs first; a change to this condition needs the same change there.
        if (m_parts.fileListModel.IsShowingResults())
            event.Skip();
        else if (m_parts.fileListModel.IsDirectoryRow(event.GetItem()))
            OpenDirectoryRow(event.GetItem());
        else
            ExtractFile(event.GetItem());
    });
}

SelectionCommands::~SelectionCommands()
{
    RemoveOpenFolder();
}

// The one filter for commands on files: rows without a handle, corrupt entries and directories are
// dropped, so callers may pass the handles on unchecked. Clicks on rows 7, 2 and 5 come back as 2,
// 5, 7. The result is empty when only directories are selected.
std::vector<wxDataViewItem> SelectionCommands::SelectedFileRows() const
{
    wxDataViewItemArray selected;
    m_parts.fileListView.GetSelections(selected);
    // The row number travels with each item as the sort key, since the item itself says nothing
    // about its place in the list.
    std::vector<std::pair<unsigned int, wxDataViewItem>> rows;
    for (const wxDataViewItem& item : selected) {
        const void* file = m_parts.fileListModel.GetHandle(item);
        if (file != nullptr && file != corrupt_item && !m_parts.fileListModel.IsDirectoryRow(item))
            rows.emplace_back(m_parts.fileListModel.GetRow(item), item);
    }
    // In the order the list shows them, whatever order the clicks came in.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxDataViewItem> items;
    for (const auto& row : rows)
        items.push_back(row.second);
    return items;
}

void SelectionCommands::ShowContextMenu()
{
    // A selection without files gets no menu at all, as none of its commands would have anything
    // to work on.
    if (SelectedFileRows().empty())
        return;
    wxMenu menu;
    menu.Append(wxID_EXECUTE, "Extract...", wxEmptyString, wxITEM_NORMAL);
    menu.Append(ID_OPEN_SELECTED, "Open", wxEmptyString, wxITEM_NORMAL);
    menu.Append(wxID_COPY, "Copy Path\tCtrl+C", wxEmptyString, wxITEM_NORMAL);
    const std::vector<wxDataViewItem> rows = SelectedFileRows();
    // The extension is asked only for a single file, because it is given one handle; what it
    // appends comes below Copy Path.
    if (rows.size() == 1 && m_extendMenu)
        m_extendMenu(menu, m_parts.fileListModel.GetHandle(rows.front()));
    // PopupMenu() returns only when the menu is closed, so a menu on the stack lives long enough.
    m_parts.fileListView.PopupMenu(&menu);
}

void SelectionCommands::CopySelectedPaths()
{
    // Every path ends in a newline, the last one too. With no file selected the text stays empty
    // and the clipboard keeps what it had.
    wxString text;
    for (const wxDataViewItem& item : SelectedFileRows())
        text += ShownFilePath(m_parts, item) + "\n";
    if (text.empty())
        return;
    wxClipboardLocker locker;
    // The clipboard takes ownership of the data object. When it could not be opened, nothing is
    // copied and nothing is reported.
    if (!!locker)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

// A single file goes to the extract dialog, where its path is known; several share one chosen
// folder and run under a progress dialog. Cancelling the folder chooser ends the command before
// anything is read.
void SelectionCommands::ExtractSelectedFiles()
{
    const std::vector<wxDataViewItem> rows = SelectedFileRows();
    if (rows.size() == 1) {
        ExtractFile(rows.front());
        return;
    }
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (rows.empty() || !archive)
        return;
    const wxString folder = m_chooseFolder(DefaultExtractDirectory());
    if (folder.empty())
        return;

    std::vector<chosen_file> files;
    for (const wxDataViewItem& item : rows)
        files.push_back({m_parts.fileListModel.GetHandle(item), ShownFilePath(m_parts, item).utf8_string()});
    const wxString caption = "Extract Files";
    try {
        // The counts are declared outside the inner block so that they survive it: the progress
        // dialog is destroyed at its end, before a message box opens over the same window.
        extract_counts counts;
        {
            DialogProgress progress(caption, &m_parts.window);
            counts = extract_files(*archive, files, folder.utf8_string(), progress);
        }
        // A stopped run is reported but its folder is not remembered as the next proposal; only a
        // run that finished gets that far. With one file written the text reads "Stopped: 1 file
        // written before the stop was kept".
        if (counts.stopped) {
            wxMessageBox(wxString::Format("Stopped: %s %s written before the stop %s kept",
                                          format_count(counts.files),
                                          counts.files == 1 ? "file" : "files",
                                          counts.files == 1 ? "was" : "were"),
                         caption, wxOK | wxICON_INFORMATION | wxCENTRE, &m_parts.window);
            m_parts.notifications.ArchiveRead();
            return;
        }
        RememberExtractDirectory(folder);
        wxMessageBox(wxString::Format("Extracted %s %s to %s", format_count(counts.files),
                                      counts.files == 1 ? "file" : "files", folder),
                     caption, wxOK | wxICON_INFORMATION | wxCENTRE, &m_parts.window);
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), caption, wxOK | wxICON_ERROR | wxCENTRE,
                     &m_parts.window);
    }
    // Reached after success and after an error alike, and the stopped case above makes the same
    // call: the archive has been read in all three.
    m_parts.notifications.ArchiveRead();
}

void SelectionCommands::ExtractSelectionOrDirectory()
{
    if (!m_parts.treeModel.GetArchive())
        return;
    // Files win over directories: in a mixed selection the files are extracted and the selected
    // directories are left out.
    if (!SelectedFileRows().empty()) {
        ExtractSelectedFiles();
        return;
    }
    // A directory row counts only when it is the whole selection. Several selected directories
    // without a file fall through to the directory that the list shows.
    const wxDataViewItem selected = m_parts.fileListView.GetSelection();
    if (m_parts.fileListModel.IsDirectoryRow(selected) &&
        m_parts.fileListView.GetSelectedItemsCount() == 1) {
        ExtractDirectory(m_parts.fileListModel.GetHandle(selected));
        return;
    }
    // While results are shown the list has no directory of its own.
    if (!m_parts.fileListModel.IsShowingResults() && m_parts.fileListModel.GetDirectory())
        ExtractDirectory(m_parts.fileListModel.GetDirectory());
}

void SelectionCommands::ExtractAll()
{
    // A null directory stands for the whole archive. ExtractDirectory() lets null through for this
    // call and refuses only a missing archive or a corrupt entry.
    if (m_parts.treeModel.GetArchive())
        ExtractDirectory(nullptr);
}

void SelectionCommands::ExtractDirectory(const void* directory)
{
    std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (!archive || directory == corrupt_item)
        return;
    // The path has to be worked out before the dialog is made: the archive pointer is moved into
    // the dialog, and is null here from then on.
    std::string path = ArchiveFileListModel::StoredDirectoryPath(archive.get(), directory);
    {
        ExtractDialog dialog(&m_parts.window, std::move(archive), directory, std::move(path),
                             true);
        dialog.ShowModal();
    }
    m_parts.notifications.ArchiveRead();
}

void SelectionCommands::OpenDirectoryRow(const wxDataViewItem& item)
{
    const void* directory = m_parts.fileListModel.GetHandle(item);
    if (directory == nullptr)
        return;
    // The tree learns a directory's parent when it lists the parent's children.
    const void* listed = m_parts.fileListModel.GetDirectory();
    // Expanding makes the tree list the shown directory's children, the new one among them, so it
    // has to come before ShowDirectory(). A null directory leaves nothing to expand.
    if (listed != nullptr)
        m_parts.treeView.Expand(wxDataViewItem(const_cast<void*>(listed)));
    // Asking through the notifications also reaches the search controller, which cancels its
    // workers and empties the field.
    m_parts.notifications.ShowDirectory(wxDataViewItem(const_cast<void*>(directory)));
}

void SelectionCommands::ExtractFile(const wxDataViewItem& item)
{
    std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    // An activated row does not come through SelectedFileRows(), so the handle is checked again
    // here.
    const void* file = m_parts.fileListModel.GetHandle(item);
    if (!archive || file == nullptr || file == corrupt_item)
        return;
    ShowExtractDialog(std::move(archive), file, m_parts.fileListModel.GetFileArchivePath(item),
                      false);
}

void SelectionCommands::ShowExtractDialog(std::shared_ptr<Archive> archive, const void* item,
                                          std::string path, bool isDirectory)
{
    {
        ExtractDialog dialog(&m_parts.window, std::move(archive), item, std::move(path),
                             isDirectory);
        dialog.SetFolderOpener(m_launcher);
        dialog.ShowModal();
    }
    // Sent after the block above has destroyed the dialog, and whether the user extracted or
    // cancelled.
    m_parts.notifications.ArchiveRead();
}

namespace {

// A written file's path as the desktop takes it: with the platform's own separators.
wxString DesktopPath(const std::string& folder, const std::string& name)
{
    // On Windows the folder "C:/Temp/a" and the name "b.txt" become "C:\Temp\a\b.txt".
    return wxFileName(wxString::FromUTF8(folder), wxString::FromUTF8(name)).GetFullPath();
}

} // namespace

// Returns an empty string when either folder cannot be made. If it was the outer one, m_openFolder
// stays empty and the next call tries again.
std::string SelectionCommands::NewPrivateFolder()
{
    // Private to the user, one folder per program run, and a fresh one inside it for each use,
    // so that a file still open in an application is never replaced.
    if (m_openFolder.empty()) {
        const std::string folder =
            make_private_folder(wxFileName::GetTempDir().utf8_string(), "tarnwick-");
        if (!folder.empty()) {
            m_openFolder = wxString::FromUTF8(folder);
            // Gone too when the program is told to end instead of closed.
            remove_folder_at_signal(folder);
        }
    }
    if (m_openFolder.empty())
        return std::string();
    // Opening the same file twice thus writes it into two different folders below m_openFolder,
    // under the same name.
    return make_private_folder(m_openFolder.utf8_string(), "open-");
}

// Writes the files of `rows` into a fresh private folder and returns their paths there. Without a
// value there is nothing to hand on, and the caller need not report it: errors have been shown
// here, while an empty selection, a directory row or a stop by the user ends silently.
std::optional<std::vector<wxString>>
SelectionCommands::ExtractPrivately(const std::vector<wxDataViewItem>& rows, const wxString& caption)
{
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (rows.empty() || !archive)
        return std::nullopt;
    // Files only: a listed directory has no content of its own to hand on.
    for (const wxDataViewItem& item : rows)
        if (m_parts.fileListModel.IsDirectoryRow(item))
            return std::nullopt;
    const std::string batch = NewPrivateFolder();
    if (batch.empty()) {
        wxMessageBox("Could not create a temporary folder for the files", caption,
                     wxOK | wxICON_ERROR | wxCENTRE, &m_parts.window);
        return std::nullopt;
    }
    std::vector<chosen_file> files;
    for (const wxDataViewItem& item : rows)
        files.push_back({m_parts.fileListModel.GetHandle(item), ShownFilePath(m_parts, item).utf8_string()});
    try {
        // Declared inside the try block, so the progress dialog is gone before the handler below
        // shows its message.
        DialogProgress progress(caption, &m_parts.window);
        // Stopped: the files are not all there, so none is handed on.
        if (extract_files(*archive, files, batch, progress).stopped)
            return std::nullopt;
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), caption, wxOK | wxICON_ERROR | wxCENTRE,
                     &m_parts.window);
        m_parts.notifications.ArchiveRead();
        return std::nullopt;
    }
    // extract_files() does not report the paths it wrote. They are rebuilt from the same archive
    // and the same list of files, so both functions must arrive at the same names.
    std::vector<wxString> paths;
    for (const std::wstring& name : side_by_side_names(*archive, files))
        paths.push_back(DesktopPath(batch, native_path_text(name)));
    return paths;
}

void SelectionCommands::OpenSelectedFiles()
{
    const std::vector<wxDataViewItem> rows = SelectedFileRows();
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (rows.empty() || !archive)
        return;
    // Judged by the names the files get on disk, before anything is written.
    std::vector<chosen_file> files;
    for (const wxDataViewItem& item : rows)
        files.push_back({m_parts.fileListModel.GetHandle(item), std::string()});
    // One refused name ends the whole command: of three selected files with the second refused,
    // none is written or opened. The name goes through native_path_text() as in
    // ExtractPrivately(), so the text judged is the text used for the path.
    for (const std::wstring& name : side_by_side_names(*archive, files)) {
        const std::string written = native_path_text(name);
        if (open_refused(written)) {
            wxMessageBox(wxString::Format("%s would run as a program, and Open does not start "
                                          "programs. Use Extract... to save it instead.",
                                          wxString::FromUTF8(written)),
                         "Open", wxOK | wxICON_WARNING | wxCENTRE, &m_parts.window);
            return;
        }
    }
    const auto paths = ExtractPrivately(rows, "Open");
    if (!paths)
        return;
    // A file that no application takes does not hold up the rest; each failure gets its own
    // message.
    for (const wxString& path : *paths)
        if (!m_launcher(path))
            wxMessageBox("No application could open " + path, "Open",
                         wxOK | wxICON_ERROR | wxCENTRE, &m_parts.window);
}

// Null means that there is nothing to drag, and the caller vetoes. Otherwise the new object goes
// to the drag event, which passes it to the toolkit.
wxFileDataObject* SelectionCommands::MakeDragData(const std::vector<wxDataViewItem>& rows)
{
    const auto paths = ExtractPrivately(rows, "Extract Files");
    if (!paths)
        return nullptr;
    auto* data = new wxFileDataObject;
    for (const wxString& path : *paths)
        data->AddFile(path);
    return data;
}

wxFileDataObject* SelectionCommands::MakeDirectoryDragData(const void* directory)
{
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    // Unlike in ExtractDirectory(), null is refused: a drag needs a directory with a name to give
    // the folder.
    if (!archive || directory == nullptr || directory == corrupt_item)
        return nullptr;
    const wxString caption = "Extract Directory";
    const std::string batch = NewPrivateFolder();
    if (batch.empty()) {
        wxMessageBox("Could not create a temporary folder for the files", caption,
                     wxOK | wxICON_ERROR | wxCENTRE, &m_parts.window);
        return nullptr;
    }
    // The directory becomes a folder of its own name inside the batch folder, so that the name the
    // drop target sees is the directory's. The stored name is first made into a single path
    // component.
    const std::string path =
        batch + "/" + native_path_text(safe_path_component(name_text(archive->name(directory))));
    try {
        DialogProgress progress(caption, &m_parts.window);
        extract_directory(*archive, directory, path, progress);
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), caption, wxOK | wxICON_ERROR | wxCENTRE,
                     &m_parts.window);
        m_parts.notifications.ArchiveRead();
        return nullptr;
    }
    auto* data = new wxFileDataObject;
    // Turns the "/" joined above into the platform's separator.
    data->AddFile(wxFileName(wxString::FromUTF8(path)).GetFullPath());
    return data;
}

void SelectionCommands::BindDragOut()
{
    // Files are written when the drag starts: the file manager copies them from there.
    m_parts.fileListView.EnableDragSource(wxDF_FILENAME);
    m_parts.fileListView.Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, [this](wxDataViewEvent& event) {
        std::vector<wxDataViewItem> rows = SelectedFileRows();
        // A drag that starts on a row outside the selected files takes that row alone: with rows 1
        // and 2 selected, dragging row 5 drags only row 5.
        if (std::find(rows.begin(), rows.end(), event.GetItem()) == rows.end())
            rows = {event.GetItem()};
        // Checked before MakeDragData(), so a vetoed directory row costs no private folder.
        if (m_parts.fileListModel.GetHandle(event.GetItem()) == nullptr ||
            m_parts.fileListModel.IsDirectoryRow(event.GetItem())) {
            event.Veto();
            return;
        }
        wxFileDataObject* data = MakeDragData(rows);
        if (!data) {
            event.Veto();
            return;
        }
        event.SetDataObject(data);
        // The target may only copy: a move would take the files out of the private folder, while
        // the archive kept its own.
        event.SetDragFlags(wxDrag_CopyOnly);
    });
    m_parts.treeView.EnableDragSource(wxDF_FILENAME);
    m_parts.treeView.Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, [this](wxDataViewEvent& event) {
        // A tree item's ID is the archive's directory handle, the same pointer that
        // OpenDirectoryRow() wraps in an item.
        wxFileDataObject* data = MakeDirectoryDragData(event.GetItem().GetID());
        if (!data) {
            event.Veto();
            return;
        }
        event.SetDataObject(data);
        event.SetDragFlags(wxDrag_CopyOnly);
    });
}

// May be called again: the cleared path makes a second call return at once, and lets
// NewPrivateFolder() start a new folder. The signal cleanup is reset last, so the folder stays
// registered while it is being removed.
void SelectionCommands::RemoveOpenFolder()
{
    if (m_openFolder.empty())
        return;
    remove_private_folder(m_openFolder.utf8_string());
    m_openFolder.clear();
    remove_folder_at_signal(std::string());
}
