// Running the built tarnwick-cli from a test: its exit status and what it wrote.
#pragma once

#include <string>
#include <vector>

#include "../extract/run_fixture.h"

namespace cli_test {

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// `arg` quoted for the shell.
std::string quoted(const std::string& arg);

// `locale`, when given, is what the command sees in LC_ALL. The command runs in the scratch
// directory, so that a relative destination lands there; its standard input is empty.
run_result run_cli(const std::vector<std::string>& args, const extract_test::scratch_dir& scratch,
                   const std::string& locale = std::string());

} // namespace cli_test
