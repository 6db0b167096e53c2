// The path above the file list: where the list is, one button per directory from the entry
// point down, each of which shows that directory.
#pragma once

#include <vector>

#include <wx/dataview.h>

#include "app/browser_parts.h"

class wxButton;
class wxPanel;

class PathBar {
public:
    PathBar(const BrowserParts& parts, wxWindow& parent);

    wxPanel* GetPanel() const { return m_panel; }
    // The buttons from the entry point down to the listed directory, for tests.
    const std::vector<wxButton*>& GetButtons() const { return m_buttons; }

private:
    void Show(const wxDataViewItem& directory);

    BrowserParts m_parts;
    wxPanel* m_panel = nullptr;
    std::vector<wxButton*> m_buttons;
};
