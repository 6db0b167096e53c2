// What the window program's arguments ask for, decided before the toolkit starts (no display).
#pragma once

#include <string>
#include <string_view>

struct launch_request {
    enum class action { run, help, version, usage_error };

    action what = action::run;
    // The archive to open at start-up as an absolute path; empty when none was given.
    std::string archive;
    // For a usage error: what was wrong, one line without the program's name.
    std::string problem;
};

// `tarnwick [ARCHIVE|FOLDER]`, `tarnwick --help`, `tarnwick --version`; `--` ends the options.
// `current_directory` makes a relative ARCHIVE absolute.
launch_request parse_command_line(int argc, const char* const* argv,
                                  const std::string& current_directory);

// The local path that a `file:` URI names (`file:///p`, `file://localhost/p`, `file:/p`, with
// percent escapes decoded); any other argument, or a URI that names no local path, unchanged.
std::string path_from_argument(std::string_view argument);

extern const char launch_usage[];
