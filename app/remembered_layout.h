// Remembering the window between runs: geometry, the sash between the tree and the list, the
// file list's columns and sort, the folder extraction proposes.
#pragma once

#include <functional>
#include <vector>

#include <wx/gdicmn.h>

#include "app/browser_parts.h"

class Settings;
class wxSplitterWindow;

// A file list column in display order: which model column, how wide.
struct ListColumn {
    unsigned int modelColumn;
    int width;
};

// Replaces the computed widths and order with the remembered ones, where they are sound;
// remembered widths that together pass `fitWidth`, the width the list will have, shrink to it.
void RestoreFileListColumns(const Settings& settings, std::vector<ListColumn>& columns,
                            int fitWidth);

class RememberedLayout {
public:
    // Restores what `settings` remember and writes it back there when the window closes.
    // `fromWidth` gives the From column's width, also while the column is hidden.
    RememberedLayout(const BrowserParts& parts, wxSplitterWindow& splitter, Settings& settings,
                     std::function<int()> fromWidth);

private:
    void Restore();
    void Store();

    BrowserParts m_parts;
    wxSplitterWindow& m_splitter;
    Settings& m_settings;
    std::function<int()> m_fromWidth;
    // The frame's rectangle while neither maximised nor minimised, to come back to.
    wxRect m_normalGeometry;
};
