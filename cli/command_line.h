// What the words given to tarnwick-cli ask for: a command with its arguments and options, help
// or the version. Wx-free, parsed with CLI11.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extract/existing_files.h"

struct command_line {
    // wrong: words this tool does not take; `problem` says what is wrong with them.
    enum class request { run, help, version, wrong };
    request wants = request::run;
    std::string problem{};
    std::string command{};
    std::vector<std::string> positional{};
    bool long_format = false;                 // list -l; grep -l: paths only
    bool ignore_case = false;                 // grep -i
    bool json = false;                        // --json: info, list, find, test
    std::optional<std::string> destination{}; // extract and convert -o DEST
    std::optional<std::string> names{};       // convert --names FILE
    unsigned jobs = 0;                        // -j N; 0: one per core
    existing_files existing = existing_files::replace; // extract --existing WHAT
};

// `words`: the arguments after the program's name, in UTF-8. Words that are no command line this
// tool takes give request::wrong and the problem ("unknown command 'lst'"); whether a command
// has the right number of positional words is left to the command.
command_line parse_command_line(const std::vector<std::string>& words);

// The commands there are.
bool is_command(const std::string& word);

// Shown on standard output for --help, and on standard error for a command line that cannot run.
extern const char command_line_usage[];
