// What the words given to tarnwick-cli ask for: a command with its arguments and options, help
// or the version. Wx-free, parsed with CLI11.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extract/existing_files.h"

struct command_line {
    enum class request { run, help, version };
    request wants = request::run;
    std::string command{};
    std::vector<std::string> positional{};
    bool long_format = false;                 // list -l; grep -l: paths only
    bool ignore_case = false;                 // grep -i
    std::optional<std::string> destination{}; // extract and convert -o DEST
    std::optional<std::string> names{};       // convert --names FILE
    unsigned jobs = 0;                        // -j N; 0: one per core
    existing_files existing = existing_files::replace; // extract --existing WHAT
};

// `words`: the arguments after the program's name, in UTF-8. Nothing when they are no command
// line this tool takes; whether a command has the right number of positional words is left to
// the command.
std::optional<command_line> parse_command_line(const std::vector<std::string>& words);

// Shown on standard output for --help, and on standard error for a command line that cannot run.
extern const char command_line_usage[];
