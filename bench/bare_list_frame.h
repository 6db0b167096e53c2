// The window figure's reference: the file list's control and columns over fixed texts.
// Its times are the toolkit's own share of showing and re-sorting a list.
#pragma once

#include <wx/dataview.h>
#include <wx/frame.h>

class BareListModel : public wxDataViewVirtualListModel {
public:
    unsigned int GetColumnCount() const override { return 4; }
    wxString GetColumnType(unsigned int) const override { return "string"; }
    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int col) const override;
    bool SetValueByRow(const wxVariant&, unsigned int, unsigned int) override { return false; }

    // How many values the control has asked for: proof that rows were drawn.
    unsigned long GetValuesAsked() const { return m_valuesAsked; }

private:
    mutable unsigned long m_valuesAsked = 0;
};

class BareListFrame : public wxFrame {
public:
    BareListFrame();
    ~BareListFrame() override;

    // Replaces the rows, as the file list does when it changes directory or order.
    void ShowRows(unsigned int count);
    BareListModel* GetModel() const { return m_model.get(); }

private:
    wxObjectDataPtr<BareListModel> m_model;
};
