// The program's entry: the command line is read first, so --help and --version need no display.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <wx/init.h>

#include "app/command_line.h"
#include "app/parent_console.h"
#include "app/tarnwick_app.h"
#include "cli/utf8_arguments.h"
#include "extract/signal_cleanup.h"

wxIMPLEMENT_APP_NO_MAIN(TarnwickApp);

int main(int argc, char** argv)
{
    // Paths go on as the file system's bytes on Linux and as UTF-8 on Windows, never through a
    // code page.
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    std::vector<const char*> words;
    for (const std::string& argument : arguments)
        words.push_back(argument.c_str());
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    const std::u8string directory = failed ? std::u8string() : here.u8string();
    const launch_request request =
        parse_command_line(static_cast<int>(words.size()), words.data(),
                           std::string(directory.begin(), directory.end()));
    if (request.what != launch_request::action::run)
        use_parent_console();
    switch (request.what) {
    case launch_request::action::help:
        std::fputs(launch_usage, stdout);
        return 0;
    case launch_request::action::version:
        std::printf("tarnwick %s\n", TARNWICK_VERSION);
        return 0;
    case launch_request::action::usage_error:
        std::fprintf(stderr, "tarnwick: %s\n%s", request.problem.c_str(), launch_usage);
        return 2;
    case launch_request::action::run:
        break;
    }

    // Told to end, the program removes its temporaries and private folder before it goes.
    install_signal_cleanup();
    wxDISABLE_DEBUG_SUPPORT();
    auto* app = new TarnwickApp;
    app->SetStartArchive(request.archive);
    wxApp::SetInstance(app);
    // The toolkit gets no arguments of ours to misread.
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
