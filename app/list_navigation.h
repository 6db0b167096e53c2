// Keyboard in the views and the list's order: Backspace or Alt+Up in the file list goes to the
// parent directory, typing a name's beginning there jumps to it, Tab and Shift+Tab go from one
// view to the other, and sorting by a column keeps the selected file selected.
#pragma once

#include "app/browser_parts.h"

class ListNavigation {
public:
    explicit ListNavigation(const BrowserParts& parts);

private:
    void ShowParentDirectory();
    void JumpToTypedName(wxChar typed);
    void SortFileList(wxDataViewColumn* column);

    BrowserParts m_parts;
    // Type-ahead in the file list: what was typed, when, and the row it found.
    wxString m_typedPrefix;
    long m_lastTypedAt = 0;
    unsigned int m_typedMatchRow = 0;
};
