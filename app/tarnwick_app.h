// The application object, which builds and shows the one main window.
#pragma once

#include <string>

#include <wx/app.h>

class TarnwickApp : public wxApp {
public:
    // The archive to open once the window is up, as the file system names it; the command line
    // is read before the toolkit starts, so the base class never sees it.
    void SetStartArchive(std::string path) { m_startArchive = std::move(path); }

    // Says so on standard error when there is no display, where the toolkit would have tried to
    // open a window to complain and died doing it.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

private:
    std::string m_startArchive;
};

wxDECLARE_APP(TarnwickApp);
