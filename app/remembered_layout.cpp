// Reading the window's layout from the settings and writing it back.
#include "app/remembered_layout.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/splitter.h>

#include "app/settings.h"
#include "extract/destination_choice.h"

namespace {

// X11 cannot make a window larger than this.
constexpr int max_extent = 32767;
constexpr int min_window_width = 200;
constexpr int min_window_height = 150;
// Narrower than this, a column is lost to the eye and hard to grab again.
constexpr int min_column_width = 10;
constexpr int fit_slack = 32;

// A window whose title bar is on no display could not be moved back by the user.
bool TitleBarOnSomeDisplay(const wxRect& rect)
{
    const wxPoint grip(rect.x + std::min(rect.width, 100) / 2, rect.y + 10);
    return wxDisplay::GetFromPoint(grip) != wxNOT_FOUND;
}

} // namespace

void RestoreFileListColumns(const Settings& settings, std::vector<ListColumn>& columns,
                            int fitWidth)
{
    const size_t count = columns.size();
    // A file written before the last column (From) came lists one column fewer: what it says
    // of the others still holds, and the new column keeps its width and comes last.
    std::vector<int> widths =
        settings.ReadIntList("FileList/Widths", count, min_column_width, max_extent);
    if (widths.empty()) {
        widths = settings.ReadIntList("FileList/Widths", count - 1, min_column_width, max_extent);
        if (!widths.empty())
            widths.push_back(columns.back().width);
    }
    if (!widths.empty()) {
        for (ListColumn& column : columns)
            column.width = widths[column.modelColumn];
        // Widths remembered from a larger window (a maximised one, another screen) would push
        // the last columns out of view: they shrink to the list's width, in proportion. From
        // shows only for many archives, and takes its own width then.
        int total = 0;
        for (const ListColumn& column : columns)
            if (column.modelColumn != 4)
                total += column.width;
        // The toolkit stretches the last column to the list's edge, so widths saved at this
        // very size may pass the estimate by a scroll bar and a border.
        if (fitWidth > 0 && total > fitWidth + fit_slack)
            for (ListColumn& column : columns)
                if (column.modelColumn != 4)
                    column.width = std::max(
                        min_column_width,
                        static_cast<int>(static_cast<double>(column.width) * fitWidth / total));
    }
    std::vector<int> order =
        settings.ReadIntList("FileList/Order", count, 0, static_cast<int>(count) - 1);
    if (order.empty()) {
        order = settings.ReadIntList("FileList/Order", count - 1, 0, static_cast<int>(count) - 2);
        if (!order.empty())
            order.push_back(static_cast<int>(count) - 1);
    }
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(count);
    std::iota(every.begin(), every.end(), 0);
    // Only an order that names every column once is an order.
    if (order.empty() || sorted != every)
        return;
    const std::vector<ListColumn> byModel = columns;
    for (size_t i = 0; i < count; ++i)
        columns[i] = byModel[static_cast<size_t>(order[i])];
}

RememberedLayout::RememberedLayout(const BrowserParts& parts, wxSplitterWindow& splitter,
                                   Settings& settings, std::function<int()> fromWidth)
    : m_parts(parts), m_splitter(splitter), m_settings(settings), m_fromWidth(std::move(fromWidth))
{
    Restore();
}

void RememberedLayout::Restore()
{
    wxFrame& window = m_parts.window;
    wxDataViewCtrl& list = m_parts.fileListView;
    const Settings& settings = m_settings;
    const int width = settings.ReadInt("Window/Width", -1, min_window_width, max_extent);
    const int height = settings.ReadInt("Window/Height", -1, min_window_height, max_extent);
    if (width > 0 && height > 0)
        window.SetSize(wxSize(width, height));
    const int x = settings.ReadInt("Window/X", INT_MIN, -max_extent, max_extent);
    const int y = settings.ReadInt("Window/Y", INT_MIN, -max_extent, max_extent);
    if (x != INT_MIN && y != INT_MIN &&
        TitleBarOnSomeDisplay(wxRect(wxPoint(x, y), window.GetSize())))
        window.Move(x, y);
    m_normalGeometry = window.GetRect();

    const int sash = settings.ReadInt("Window/Sash", -1, 1, max_extent);
    if (sash > 0)
        m_splitter.SetSashPosition(sash);

    const int sortColumn = settings.ReadInt("FileList/SortColumn", -1, -1,
                                            static_cast<int>(list.GetColumnCount()) - 1);
    if (sortColumn >= 0) {
        const bool ascending = settings.ReadBool("FileList/SortAscending", true);
        for (unsigned int i = 0; i < list.GetColumnCount(); ++i) {
            wxDataViewColumn* column = list.GetColumn(i);
            if (column->GetModelColumn() == static_cast<unsigned int>(sortColumn))
                column->SetSortOrder(ascending);
        }
        m_parts.fileListModel.SortByColumn(static_cast<unsigned int>(sortColumn), ascending);
    }

    const wxString extractFolder = settings.ReadString("Folders/LastExtract");
    if (!extractFolder.empty())
        RememberExtractDirectory(extractFolder);

    if (settings.ReadBool("Window/Maximized", false))
        window.Maximize(true);

    const auto noteNormalGeometry = [this](wxEvent& event) {
        const wxFrame& frame = m_parts.window;
        if (!frame.IsMaximized() && !frame.IsIconized() && !frame.IsFullScreen())
            m_normalGeometry = frame.GetRect();
        event.Skip();
    };
    window.Bind(wxEVT_SIZE, noteNormalGeometry);
    window.Bind(wxEVT_MOVE, noteNormalGeometry);
    window.Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        Store();
        event.Skip();
    });
}

void RememberedLayout::Store()
{
    wxFrame& window = m_parts.window;
    wxDataViewCtrl& list = m_parts.fileListView;
    Settings& settings = m_settings;
    const bool maximized = window.IsMaximized();
    const wxRect normal = maximized || window.IsIconized() ? m_normalGeometry : window.GetRect();
    settings.Write("Window/X", normal.x);
    settings.Write("Window/Y", normal.y);
    settings.Write("Window/Width", normal.width);
    settings.Write("Window/Height", normal.height);
    settings.Write("Window/Maximized", maximized);
    settings.Write("Window/Sash", m_splitter.GetSashPosition());

    const unsigned int count = list.GetColumnCount();
    std::vector<int> widths(count);
    std::vector<int> order(count);
    bool columnsKnown = true;
    for (unsigned int i = 0; i < count; ++i) {
        const wxDataViewColumn* column = list.GetColumn(i);
        const unsigned int modelColumn = column->GetModelColumn();
        const int position = list.GetColumnPosition(column);
        if (modelColumn >= count || position < 0 || static_cast<unsigned int>(position) >= count) {
            columnsKnown = false;
            break;
        }
        // A hidden column has no width to the toolkit: the one it shows with is kept.
        widths[modelColumn] = modelColumn == 4 ? m_fromWidth() : column->GetWidth();
        order[static_cast<size_t>(position)] = static_cast<int>(modelColumn);
    }
    if (columnsKnown) {
        settings.Write("FileList/Widths", widths);
        settings.Write("FileList/Order", order);
    }
    settings.Write("FileList/SortColumn", m_parts.fileListModel.GetSortColumn());
    settings.Write("FileList/SortAscending", m_parts.fileListModel.IsSortAscending());

    settings.Write("Folders/LastExtract", RememberedExtractDirectory());
}
