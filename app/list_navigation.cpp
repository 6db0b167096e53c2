// The file list's keys, type-ahead and sorting.
#include "app/list_navigation.h"

#include <wx/time.h>

#include "app/view_key_window.h"
#include "archive/name_text.h"

namespace {

// Keys typed closer together than this continue one name.
constexpr long typing_pause_ms = 1000;

// Lower case as the search folds it, the same in every locale.
wxString LowerText(const wxString& text)
{
    std::wstring lower = text.ToStdWstring();
    for (wchar_t& c : lower)
        c = lower_case(c);
    return wxString(lower);
}

} // namespace

ListNavigation::ListNavigation(const BrowserParts& parts) : m_parts(parts)
{
    wxDataViewCtrl& tree = m_parts.treeView;
    wxDataViewCtrl& list = m_parts.fileListView;
    // The toolkit's own focus chain passes through the list's column headers on the way back.
    // Tab is taken where it first arrives: wxWidgets' own view (Windows) uses it in the hook
    // before any key-down, to move between cells or open a folder.
    const auto tabTo = [](wxDataViewCtrl* other) {
        return [other](wxKeyEvent& event) {
            const int modifiers = event.GetModifiers();
            if (event.GetKeyCode() == WXK_TAB &&
                (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT))
                other->SetFocus();
            else
                event.Skip();
        };
    };
    KeyWindow(tree).Bind(wxEVT_CHAR_HOOK, tabTo(&list));
    KeyWindow(tree).Bind(wxEVT_KEY_DOWN, tabTo(&list));
    KeyWindow(list).Bind(wxEVT_CHAR_HOOK, tabTo(&tree));
    KeyWindow(list).Bind(wxEVT_KEY_DOWN, tabTo(&tree));
    KeyWindow(list).Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const int modifiers = event.GetModifiers();
        if ((key == WXK_BACK && modifiers == wxMOD_NONE) ||
            (key == WXK_UP && modifiers == wxMOD_ALT)) {
            ShowParentDirectory();
        } else {
            event.Skip();
        }
    });
    list.Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
        const wxChar typed = event.GetUnicodeKey();
        const bool plain = (event.GetModifiers() & ~wxMOD_SHIFT) == wxMOD_NONE;
        // A space begins no name here: alone it keeps its meaning for the list.
        const bool continues = typed == ' ' && !m_typedPrefix.empty();
        if (plain && typed != WXK_NONE && (typed > ' ' || continues) && typed != WXK_DELETE) {
            JumpToTypedName(typed);
            return;
        }
        event.Skip();
    });
    // A virtual list is never sorted by the control: it only moves the header's indicator.
    list.Bind(wxEVT_DATAVIEW_COLUMN_SORTED,
              [this](wxDataViewEvent& event) { SortFileList(event.GetDataViewColumn()); });
}

void ListNavigation::ShowParentDirectory()
{
    const void* directory = m_parts.fileListModel.GetDirectory();
    if (directory == nullptr)
        return;
    const wxDataViewItem parent =
        m_parts.treeModel.GetParent(wxDataViewItem(const_cast<void*>(directory)));
    // Above an entry point there is only the list of entry points, which holds no files.
    if (!parent.IsOk())
        return;
    m_parts.notifications.ShowDirectory(parent);
}

void ListNavigation::JumpToTypedName(wxChar typed)
{
    ArchiveFileListModel& model = m_parts.fileListModel;
    wxDataViewCtrl& list = m_parts.fileListView;
    const long now = static_cast<long>(wxGetLocalTimeMillis().GetValue());
    if (now - m_lastTypedAt > typing_pause_ms)
        m_typedPrefix.clear();
    m_lastTypedAt = now;
    m_typedPrefix += LowerText(wxString(typed));

    const auto nameStartsWithTyped = [&](unsigned int row) {
        wxVariant value;
        model.GetValueByRow(value, row, 0);
        return LowerText(value.GetString()).StartsWith(m_typedPrefix);
    };
    const unsigned int count = model.GetCount();
    // No name before the one that matched the shorter prefix can match a longer one: typing on
    // in a directory of a million files stays quick.
    const unsigned int start =
        m_typedPrefix.length() > 1 && m_typedMatchRow < count ? m_typedMatchRow : 0;
    for (unsigned int row = start; row < count; ++row) {
        if (nameStartsWithTyped(row)) {
            m_typedMatchRow = row;
            const wxDataViewItem item = model.GetItem(row);
            list.UnselectAll();
            list.Select(item);
            list.SetCurrentItem(item);
            list.EnsureVisible(item);
            m_parts.notifications.SelectionChanged();
            return;
        }
    }
}

void ListNavigation::SortFileList(wxDataViewColumn* column)
{
    if (column == nullptr)
        return;
    ArchiveFileListModel& model = m_parts.fileListModel;
    // Rows are renumbered by the sort; keep the selected file selected.
    const void* selected = model.GetHandle(m_parts.fileListView.GetSelection());
    model.SortByColumn(column->GetModelColumn(), column->IsSortOrderAscending());
    if (selected != nullptr) {
        const wxDataViewItem item = model.FindHandle(selected);
        m_parts.fileListView.Select(item);
        m_parts.fileListView.EnsureVisible(item);
    }
}
