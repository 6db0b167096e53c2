// Entry of the window tests: a wx application is started around the test run.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "gui_test_util.h"

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A failed check inside wxWidgets would otherwise open a dialog that nobody answers.
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion in " << func.utf8_str().data() << ": "
        << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

} // namespace

int main(int argc, char** argv)
{
    // Times in the file list are local: fix the zone so that the expected texts hold anywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    // Settings and the recent-files list go to throw-away places, never the user's; set before
    // the toolkit reads them once for the whole run.
    setenv("XDG_CONFIG_HOME", gui_test::config_home().c_str(), 1);
    setenv("XDG_DATA_HOME", gui_test::data_home().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(ReportAssert);
    // Log messages go to the terminal, not into message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    const int result = RUN_ALL_TESTS();

    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
