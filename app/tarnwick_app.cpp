// Application start-up: icon, settings, the main window and the archive asked for on the
// command line.
#include "app/tarnwick_app.h"

#include <cstdio>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "app/file_system_name.h"
#include "app/program_icon.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "app/tarnwick_frame.h"
#include "io/descriptor_limit.h"

bool TarnwickApp::Initialize(int& argc, wxChar** argv)
{
    bool started = false;
    {
        wxLogNull quiet;
        started = wxApp::Initialize(argc, argv);
    }
    if (!started)
        std::fputs("tarnwick: cannot open the display; the window needs one "
                   "(tarnwick-cli works without)\n",
                   stderr);
    return started;
}

bool TarnwickApp::OnInit()
{
    raise_descriptor_limit();
    // Beside a program run from the build tree lie copies of the packaged icons.
    InstallProgramIcon(
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/icons");

    auto* frame = new TarnwickFrame(std::make_shared<Settings>(Settings::DefaultPath()));
    frame->Show(true);
    if (!m_startArchive.empty()) {
        const wxString path = FromFileSystemName(m_startArchive);
        frame->CallAfter([frame, path] { frame->OpenArchive(path); });
    }
    return true;
}

int TarnwickApp::OnExit()
{
    FlushRecentFiles();
    return wxApp::OnExit();
}
