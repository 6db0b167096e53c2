// Many archives as one in the window: opening them, the From column, the other holders of a file.
#include "app/merged_view.h"

#include <algorithm>

#include <wx/dataview.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/make_title.h"
#include "extract/extract_dialog.h"

namespace {

// Each other holder takes two ids: Extract... and Preview.
const int ID_OtherFirst = wxWindow::NewControlId(2 * 256);
// Caps what AppendFileItems collects, so offsets run from 0 to 511 and stay inside the ids
// reserved above. The 256 in that reservation is written out separately: the two must change
// together.
constexpr std::size_t max_others = 256;

} // namespace

// The handlers bound here capture `this`, and nothing in this class unbinds them, so the object
// has to live as long as the window, list and notifications can still call it. The From column is
// held by reference under the same condition.
MergedView::MergedView(const BrowserParts& parts, wxMenu& fileMenu, wxDataViewColumn& fromColumn,
                       int fromWidth)
    : m_parts(parts), m_fromColumn(fromColumn), m_fromWidth(fromWidth)
{
    const int openFolderId = wxWindow::NewControlId();
    // Right after Open.
    fileMenu.Insert(1, openFolderId, "Open &Folder...", "Open every archive below a folder as one");
    m_parts.window.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowOpenFolderDialog(); }, openFolderId);
    m_fromColumn.SetHidden(true);

    // The context menu is popped up by the list, so its commands reach the list first.
    m_parts.fileListView.Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            // Even offsets extract, odd ones preview: offset 5 leaves a remainder of 1 and gives 5
            // / 2 = 2, so the third holder is previewed.
            const std::size_t n = static_cast<std::size_t>(event.GetId() - ID_OtherFirst);
            if (n % 2 == 0)
                ExtractOther(n / 2);
            else
                PreviewOther(n / 2);
        },
        ID_OtherFirst, ID_OtherFirst + 2 * static_cast<int>(max_others) - 1);

    m_parts.notifications.OnArchiveShown(
        [this](const std::shared_ptr<Archive>& archive, const wxString&) { ArchiveShown(archive); });
}

MergedView::~MergedView() = default;

wxString MergedView::GetOpenFolderStart() const
{
    // Where the last archive or folder came from, while it is still there.
    const wxString start = m_startFolder ? m_startFolder() : wxString();
    return wxDirExists(start) ? start : wxString();
}

void MergedView::ShowOpenFolderDialog()
{
    const wxString start = GetOpenFolderStart();
    // Declared outside the block so that the path outlives the dialog, which is destroyed before
    // the opening starts.
    wxString chosen;
    {
        wxDirDialog chooser(&m_parts.window, "Choose a folder of SGA files", start,
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK)
            return;
        chosen = chooser.GetPath();
    }
    if (m_open)
        m_open(chosen);
    else
        OpenFolder(chosen);
}

void MergedView::OpenFolder(const wxString& folder)
{
    archive_set set;
    // A thrown error ends the attempt before Show, so the archive and title in the window stay as
    // they are.
    try {
        set = open_folder(folder.utf8_string());
    } catch (const std::exception& error) {
        wxMessageBox(wxString::FromUTF8(error.what()), "Error opening SGA", wxOK | wxICON_ERROR,
                     &m_parts.window);
        return;
    }
    // Failures without a single archive still go on to Show, which names them; this message is for
    // a folder that gave neither.
    if (set.archives.empty() && set.failures.empty()) {
        wxMessageBox("No SGA files in " + folder, "Error opening SGA", wxOK | wxICON_ERROR,
                     &m_parts.window);
        return;
    }
    Show(std::move(set), folder);
}

void MergedView::OpenArchives(const wxArrayString& paths)
{
    std::vector<std::string> list;
    for (const wxString& path : paths)
        list.push_back(path.utf8_string());
    // Also guards paths[0] below, which an empty array does not have.
    if (list.empty())
        return;
    // Named after the folder they share, or the first one's.
    wxString folder = paths[0].BeforeLast('/');
    // BeforeLast gives an empty string for a path without '/' and for one right below the root,
    // such as "/a.sga"; the title then takes the first path whole.
    Show(open_archives(list), folder.empty() ? paths[0] : folder);
}

void MergedView::Show(archive_set set, const wxString& titlePath)
{
    // Reported while the failures are still in the set: they are moved into the merged archive
    // further down.
    if (!set.failures.empty()) {
        wxString text = set.archives.empty() ? "No archive could be opened:\n"
                                             : "These archives could not be opened and are left out:\n";
        for (const archive_failure& failure : set.failures)
            text += "\n" + wxString::FromUTF8(failure_text(failure));
        wxMessageBox(text, "Error opening SGA", wxOK | wxICON_WARNING, &m_parts.window);
    }
    if (set.archives.empty())
        return;
    // The left-out archives stay known: a test of the whole counts them as problems.
    auto merged = std::make_shared<MergedArchive>(std::move(set.archives), std::move(set.failures));
    // m_archive and the From column are not touched here; that is left to ArchiveShown, which the
    // constructor registered with these notifications.
    m_parts.notifications.ArchiveShown(merged, wxString());
    m_parts.window.SetTitle(MakeTitle(titlePath));
}

void MergedView::ArchiveShown(const std::shared_ptr<Archive>& archive)
{
    // Null for an archive that is not a merged one, which hides the column and makes the context
    // menu methods return early.
    m_archive = std::dynamic_pointer_cast<MergedArchive>(archive);
    // Read before SetHidden: once the column is hidden, GetFromWidth can only return the old
    // m_fromWidth, and a width the user dragged would be lost.
    m_fromWidth = GetFromWidth();
    m_fromColumn.SetHidden(m_archive == nullptr);
}

int MergedView::GetFromWidth() const
{
    const int shown = m_fromColumn.IsHidden() ? 0 : m_fromColumn.GetWidth();
    // With m_fromWidth at 120, a visible column 90 wide gives 90 and a hidden one gives 120.
    return shown > 0 ? shown : m_fromWidth;
}

// Joins the names of the chain with '/' and ends with the file's own: directories "data" and "art"
// and file "a.txt" give "data/art/a.txt". This counts on directory_chain starting at the outermost
// directory.
std::string MergedView::PathOf(const MergedArchive& archive, const void* file) const
{
    std::string path;
    for (const void* directory : archive.directory_chain(file)) {
        const range<const char*> name = archive.name(directory);
        path.append(name.begin, name.length()).push_back('/');
    }
    const range<const char*> name = archive.name(file);
    return path.append(name.begin, name.length());
}

void MergedView::AppendFileItems(wxMenu& menu, const void* file)
{
    // Cleared ahead of the early returns, so no command can reach a holder left from an earlier
    // menu, perhaps of another archive.
    m_others.clear();
    if (!m_archive)
        return;
    for (const void* holder : m_archive->holders(file))
        if (holder != file && m_others.size() < max_others)
            m_others.push_back(holder);
    if (m_others.empty())
        return;
    // Each menu belongs to the one it is appended to, so nothing is deleted here.
    auto* others = new wxMenu;
    for (std::size_t i = 0; i < m_others.size(); ++i) {
        auto* one = new wxMenu;
        // Must match the decoding in the constructor: holder 3 gets offset 6 for Extract... and 7
        // for Preview.
        const int id = ID_OtherFirst + 2 * static_cast<int>(i);
        one->Append(id, "Extract...");
        one->Append(id + 1, "Preview");
        const std::uint32_t from = *m_archive->archive_of(m_others[i]);
        others->AppendSubMenu(one, wxString::FromUTF8(m_archive->member(from).relative_path));
    }
    menu.AppendSeparator();
    menu.AppendSubMenu(others, "Other Archives");
}

void MergedView::ExtractOther(std::size_t index)
{
    // The index comes from a menu id, which may lie anywhere in the reserved block, so it is
    // checked against the holders actually offered.
    if (!m_archive || index >= m_others.size())
        return;
    ExtractDialog dialog(&m_parts.window, m_archive, m_others[index], PathOf(*m_archive, m_others[index]),
                         false);
    dialog.ShowModal();
}

void MergedView::PreviewOther(std::size_t index)
{
    if (!m_archive || index >= m_others.size())
        return;
    // Not the copy the list shows: the facts say which archive's it is.
    const std::uint32_t from = *m_archive->archive_of(m_others[index]);
    m_parts.notifications.ShowFile(m_archive, m_others[index], PathOf(*m_archive, m_others[index]),
                                   wxString::FromUTF8(m_archive->member(from).relative_path));
}
