// A window like the main one with only a list of fixed texts.
#include "bare_list_frame.h"

// Serves a virtual list whose cell text depends on the column alone, so no data is kept per row.
// Each request for a value raises a mutable counter that this const method may change, and
// ShowRows hands the model a new row count.
void BareListModel::GetValueByRow(wxVariant& variant, unsigned int, unsigned int col) const
{
    ++m_valuesAsked;
    static const wxString texts[] = {"file_000000.dat", "12,345,678", "1,234,567",
                                     "2024-01-01 12:00:00"};
    variant = texts[col];
}

BareListFrame::BareListFrame()
    : wxFrame(nullptr, wxID_ANY, "reference list", wxDefaultPosition, wxSize(800, 600)),
      m_model(new BareListModel)
{
    auto* view = new wxDataViewCtrl(this, wxID_ANY);
    view->AssociateModel(m_model.get());
    static const char* const labels[] = {"Name", "Size", "Packed Size", "Modified"};
    for (unsigned int col = 0; col < 4; ++col)
        view->AppendTextColumn(labels[col], col, wxDATAVIEW_CELL_ACTIVATABLE, 150,
                               col == 0 ? wxALIGN_NOT : wxALIGN_RIGHT,
                               wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
}

BareListFrame::~BareListFrame()
{
    // Drops this window's reference before the base class destroys the child control.
    m_model.reset(nullptr);
}

void BareListFrame::ShowRows(unsigned int count)
{
    m_model->Reset(count);
}
