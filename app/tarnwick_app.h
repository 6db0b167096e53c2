// The application object, which builds and shows the one main window.
#pragma once

#include <wx/app.h>

class TarnwickApp : public wxApp {
public:
    // Does not call the base class, so the command line is neither parsed nor used.
    bool OnInit() override;
};

wxDECLARE_APP(TarnwickApp);
