// Keyboard in the views: Backspace or Alt+Up in the file list goes to the parent directory, typing
// a name's beginning there jumps to it, Tab and Shift+Tab go from one view to the other.
#include "app/tarnwick_frame.h"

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

void TarnwickFrame::BindNavigationKeys()
{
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
    KeyWindow(*m_treeView).Bind(wxEVT_CHAR_HOOK, tabTo(m_fileListView));
    KeyWindow(*m_treeView).Bind(wxEVT_KEY_DOWN, tabTo(m_fileListView));
    KeyWindow(*m_fileListView).Bind(wxEVT_CHAR_HOOK, tabTo(m_treeView));
    KeyWindow(*m_fileListView).Bind(wxEVT_KEY_DOWN, tabTo(m_treeView));
    KeyWindow(*m_fileListView).Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const int modifiers = event.GetModifiers();
        if ((key == WXK_BACK && modifiers == wxMOD_NONE) ||
            (key == WXK_UP && modifiers == wxMOD_ALT)) {
            ShowParentDirectory();
        } else {
            event.Skip();
        }
    });
    m_fileListView->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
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
}

void TarnwickFrame::ShowParentDirectory()
{
    const void* directory = m_fileListModel->GetDirectory();
    if (directory == nullptr)
        return;
    const wxDataViewItem parent =
        m_treeModel->GetParent(wxDataViewItem(const_cast<void*>(directory)));
    // Above an entry point there is only the list of entry points, which holds no files.
    if (!parent.IsOk())
        return;
    m_treeView->Select(parent);
    m_treeView->EnsureVisible(parent);
    m_selectedItem = parent;
    m_fileListModel->SetDirectory(m_treeModel->GetArchive(), parent.GetID());
}

void TarnwickFrame::JumpToTypedName(wxChar typed)
{
    const long now = static_cast<long>(wxGetLocalTimeMillis().GetValue());
    if (now - m_lastTypedAt > typing_pause_ms)
        m_typedPrefix.clear();
    m_lastTypedAt = now;
    m_typedPrefix += LowerText(wxString(typed));

    const auto nameStartsWithTyped = [this](unsigned int row) {
        wxVariant value;
        m_fileListModel->GetValueByRow(value, row, 0);
        return LowerText(value.GetString()).StartsWith(m_typedPrefix);
    };
    const unsigned int count = m_fileListModel->GetCount();
    // No name before the one that matched the shorter prefix can match a longer one: typing on
    // in a directory of a million files stays quick.
    const unsigned int start =
        m_typedPrefix.length() > 1 && m_typedMatchRow < count ? m_typedMatchRow : 0;
    for (unsigned int row = start; row < count; ++row) {
        if (nameStartsWithTyped(row)) {
            m_typedMatchRow = row;
            const wxDataViewItem item = m_fileListModel->GetItem(row);
            m_fileListView->UnselectAll();
            m_fileListView->Select(item);
            m_fileListView->SetCurrentItem(item);
            m_fileListView->EnsureVisible(item);
            RequestStatusUpdate();
            return;
        }
    }
}
