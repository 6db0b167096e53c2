// A virtual report list whose cells come from the owner.
#include "app/content_result_list.h"

// Stores no cell text: the control knows a row count and asks the owner's callback for each cell.
ContentResultList::ContentResultList(wxWindow* parent, CellText cellText)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      m_cellText(std::move(cellText))
{
}

void ContentResultList::SetRowCount(long count)
{
    // Updates that bring no new rows leave the control alone.
    if (count != GetItemCount())
        SetItemCount(count);
}

wxString ContentResultList::OnGetItemText(long item, long column) const
{
    return m_cellText(item, column);
}
