// Entry point of the dialog tests: GoogleTest inside a real, initialised wxWidgets application.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

namespace {

// A failed toolkit check is a test failure, never a blocking message box.
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond
                  << " " << msg;
}

} // namespace

// The dialog proposes and writes below the user's documents directory and home: both are a
// fresh directory of the test's own, so that a run on the proposal touches nothing real.
std::string IsolateHome()
{
    std::string home = (std::filesystem::temp_directory_path() / "tarnwick-home-XXXXXX").string();
    if (!::mkdtemp(home.data()))
        return {};
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    return home;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string home = IsolateHome();
    if (home.empty())
        return 1;
    // Listing needs no window, so the tests can be enumerated where there is no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxSetAssertHandler(ReportAssert);
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
