// The rows of Find in Files: a list that asks for the text of the rows it draws, so that many
// thousands of results cost nothing until they are seen.
#pragma once

#include <functional>

#include <wx/listctrl.h>

class ContentResultList : public wxListCtrl {
public:
    // The text of a cell: row and column.
    using CellText = std::function<wxString(long row, long column)>;

    ContentResultList(wxWindow* parent, CellText cellText);

    // The list holds `count` rows now; rows already shown keep their place.
    void SetRowCount(long count);

private:
    wxString OnGetItemText(long item, long column) const override;

    CellText m_cellText;
};
