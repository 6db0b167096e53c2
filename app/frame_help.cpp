// The Help menu and its About box.
#include "app/tarnwick_frame.h"

#include <wx/menu.h>

#include "app/about_info.h"

void TarnwickFrame::BuildHelpMenu()
{
    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT, "&About", wxEmptyString, wxITEM_NORMAL);
    // The last menu, where desktops look for it.
    GetMenuBar()->Append(helpMenu, "&Help");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { wxAboutBox(MakeAboutInfo(), this); }, wxID_ABOUT);
}
