// Remembering the window between runs: geometry, sash, the file list's columns and sort, folders.
#include "app/tarnwick_frame.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/splitter.h>

#include "app/merged_view.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "extract/destination_choice.h"

namespace {

// X11 cannot make a window larger than this.
constexpr int max_extent = 32767;
constexpr int min_window_width = 200;
constexpr int min_window_height = 150;
// Narrower than this, a column is lost to the eye and hard to grab again.
constexpr int min_column_width = 10;

// A window whose title bar is on no display could not be moved back by the user.
bool TitleBarOnSomeDisplay(const wxRect& rect)
{
    // The test point lies 10 pixels below the top edge and in the middle of the leftmost 100
    // pixels, or of the whole width if smaller. A window 800 wide at x = -40 is tested at x = 10,
    // and so counts as reachable.
    const wxPoint grip(rect.x + std::min(rect.width, 100) / 2, rect.y + 10);
    return wxDisplay::GetFromPoint(grip) != wxNOT_FOUND;
}

} // namespace

// Expects the columns in model order and at least one of them, and leaves them in display order.
// Widths therefore have to be applied before the reordering, and each list is taken or ignored
// independently of the other.
void TarnwickFrame::RestoreFileListColumns(std::vector<ListColumn>& columns) const
{
    const size_t count = columns.size();
    // A file written before the last column (From) came lists one column fewer: what it says
    // of the others still holds, and the new column keeps its width and comes last.
    std::vector<int> widths =
        m_settings->ReadIntList("FileList/Widths", count, min_column_width, max_extent);
    if (widths.empty()) {
        // An empty list means no usable one of that length was read. With five columns, four
        // stored widths are accepted and the fifth comes from the column itself.
        widths = m_settings->ReadIntList("FileList/Widths", count - 1, min_column_width, max_extent);
        if (!widths.empty())
            widths.push_back(columns.back().width);
    }
    if (!widths.empty()) {
        for (ListColumn& column : columns)
            column.width = widths[column.modelColumn];
    }
    std::vector<int> order =
        m_settings->ReadIntList("FileList/Order", count, 0, static_cast<int>(count) - 1);
    if (order.empty()) {
        // The upper limit drops with the length: for five columns the shorter list may hold 0 to
        // 3, and 4 is then appended.
        order = m_settings->ReadIntList("FileList/Order", count - 1, 0, static_cast<int>(count) - 2);
        if (!order.empty())
            order.push_back(static_cast<int>(count) - 1);
    }
    // Sorting a copy exposes repeats and gaps: {2, 0, 1} becomes {0, 1, 2} and passes, {0, 0, 2}
    // does not.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(count);
    std::iota(every.begin(), every.end(), 0);
    // Only an order that names every column once is an order.
    if (order.empty() || sorted != every)
        return;
    // The loop overwrites columns as it goes, so it has to read from a copy.
    const std::vector<ListColumn> byModel = columns;
    for (size_t i = 0; i < count; ++i)
        columns[i] = byModel[static_cast<size_t>(order[i])];
}

// The order matters: size comes before position because the title bar test uses the current size,
// and maximizing comes after the normal geometry is noted.
void TarnwickFrame::RestoreSettings()
{
    const Settings& settings = *m_settings;
    const int width = settings.ReadInt("Window/Width", -1, min_window_width, max_extent);
    const int height = settings.ReadInt("Window/Height", -1, min_window_height, max_extent);
    if (width > 0 && height > 0)
        SetSize(wxSize(width, height));
    // Coordinates may be negative on a display left of or above the main one, so INT_MIN stands
    // for "not stored" where the sizes can use -1.
    const int x = settings.ReadInt("Window/X", INT_MIN, -max_extent, max_extent);
    const int y = settings.ReadInt("Window/Y", INT_MIN, -max_extent, max_extent);
    if (x != INT_MIN && y != INT_MIN && TitleBarOnSomeDisplay(wxRect(wxPoint(x, y), GetSize())))
        Move(x, y);
    // Taken before Maximize, so a window that starts maximized still knows the size to store at
    // close.
    m_normalGeometry = GetRect();

    const int sash = settings.ReadInt("Window/Sash", -1, 1, max_extent);
    if (sash > 0)
        m_splitter->SetSashPosition(sash);

    const int sortColumn = settings.ReadInt("FileList/SortColumn", -1, -1,
                                            static_cast<int>(m_fileListView->GetColumnCount()) - 1);
    if (sortColumn >= 0) {
        const bool ascending = settings.ReadBool("FileList/SortAscending", true);
        // The column is searched by its model number, since its position may have changed.
        // SetSortOrder marks the header; the model is sorted separately below.
        for (unsigned int i = 0; i < m_fileListView->GetColumnCount(); ++i) {
            wxDataViewColumn* column = m_fileListView->GetColumn(i);
            if (column->GetModelColumn() == static_cast<unsigned int>(sortColumn))
                column->SetSortOrder(ascending);
        }
        m_fileListModel->SortByColumn(static_cast<unsigned int>(sortColumn), ascending);
    }

    m_archiveFolder = settings.ReadString("Folders/LastArchive");
    const wxString extractFolder = settings.ReadString("Folders/LastExtract");
    if (!extractFolder.empty())
        RememberExtractDirectory(extractFolder);

    if (settings.ReadBool("Window/Maximized", false))
        Maximize(true);

    // Events that arrive while the window is maximized, iconized or full screen are passed over,
    // so the last normal rectangle survives them. Skip leaves the toolkit's own layout working.
    const auto noteNormalGeometry = [this](wxEvent& event) {
        if (!IsMaximized() && !IsIconized() && !IsFullScreen())
            m_normalGeometry = GetRect();
        event.Skip();
    };
    Bind(wxEVT_SIZE, noteNormalGeometry);
    Bind(wxEVT_MOVE, noteNormalGeometry);
    // The settings are read off the live window and its columns, so they are stored before Skip
    // lets the default handler destroy it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        StoreSettings();
        event.Skip();
    });
}

void TarnwickFrame::StoreSettings()
{
    Settings& settings = *m_settings;
    const bool maximized = IsMaximized();
    const wxRect normal = maximized || IsIconized() ? m_normalGeometry : GetRect();
    settings.Write("Window/X", normal.x);
    settings.Write("Window/Y", normal.y);
    settings.Write("Window/Width", normal.width);
    settings.Write("Window/Height", normal.height);
    settings.Write("Window/Maximized", maximized);
    settings.Write("Window/Sash", m_splitter->GetSashPosition());
    StorePreviewSettings();

    const unsigned int count = m_fileListView->GetColumnCount();
    // Widths are indexed by model column and order by position, as RestoreFileListColumns reads
    // them. If model column 2 is shown first, order[0] is 2 and its width goes to widths[2].
    std::vector<int> widths(count);
    std::vector<int> order(count);
    bool columnsKnown = true;
    for (unsigned int i = 0; i < count; ++i) {
        const wxDataViewColumn* column = m_fileListView->GetColumn(i);
        const unsigned int modelColumn = column->GetModelColumn();
        const int position = m_fileListView->GetColumnPosition(column);
        // Either number would be used as an index, so one outside the range abandons both lists
        // and leaves their stored values untouched.
        if (modelColumn >= count || position < 0 || static_cast<unsigned int>(position) >= count) {
            columnsKnown = false;
            break;
        }
        // A hidden column has no width to the toolkit: the one it shows with is kept.
        widths[modelColumn] = modelColumn == 4 ? m_mergedView->GetFromWidth() : column->GetWidth();
        order[static_cast<size_t>(position)] = static_cast<int>(modelColumn);
    }
    if (columnsKnown) {
        settings.Write("FileList/Widths", widths);
        settings.Write("FileList/Order", order);
    }
    settings.Write("FileList/SortColumn", m_fileListModel->GetSortColumn());
    settings.Write("FileList/SortAscending", m_fileListModel->IsSortAscending());

    settings.Write("Folders/LastArchive", m_archiveFolder);
    settings.Write("Folders/LastExtract", RememberedExtractDirectory());
}

void TarnwickFrame::NoteOpenedArchive(const wxString& path)
{
    // Only the directory is kept: "/data/a.sga" leaves "/data".
    m_archiveFolder = wxFileName(path).GetPath();
    AddToRecentFiles(path);
}
