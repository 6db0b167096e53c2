// A frame with a data view and a styled text control that closes itself once shown: proves
// that static wxMSW links and starts.
#include <wx/dataview.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/wx.h>

namespace {

class CheckApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "check");
    auto* list = new wxDataViewListCtrl(frame, wxID_ANY);
    list->AppendTextColumn("name");
    wxVector<wxVariant> row;
    row.push_back(wxVariant("entry"));
    list->AppendItem(row);
    auto* text = new wxStyledTextCtrl(frame, wxID_ANY);
    text->SetText("text");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    sizer->Add(text, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    m_ok = list->GetItemCount() == 1 && text->GetText() == "text" &&
           wxImage::FindHandler(wxBITMAP_TYPE_PNG) && wxImage::FindHandler(wxBITMAP_TYPE_JPEG) &&
           wxImage::FindHandler(wxBITMAP_TYPE_TIFF);
    CallAfter([frame] { frame->Close(); });
    return true;
  }
  int OnRun() override {
    const int status = wxApp::OnRun();
    return m_ok ? status : 1;
  }

 private:
  bool m_ok = false;
};

}  // namespace

wxIMPLEMENT_APP(CheckApp);
