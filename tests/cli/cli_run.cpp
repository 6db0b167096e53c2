// The built tool run through the shell, its standard error kept in the scratch directory.
#include "cli_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace cli_test {

// Inside single quotes the shell interprets nothing, so just the quote itself needs care: it
// closes the string, adds an escaped quote and opens it again. For example it's becomes 'it'\''s'.
std::string quoted(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard output comes through the pipe and is read to its end before pclose; standard error goes
// to a file, removed afterwards so that tests can inspect the scratch directory. A run ended other
// than by exiting gives -1.
run_result run_cli(const std::vector<std::string>& args, const extract_test::scratch_dir& scratch,
                   const std::string& locale)
{
    std::string command = "cd " + quoted(scratch.path()) + " && ";
    command += locale.empty() ? std::string() : "env " + quoted("LC_ALL=" + locale) + " ";
    command += quoted(TARNWICK_CLI);
    for (const auto& arg : args)
        command += " " + quoted(arg);
    const std::string err_path = scratch / "stderr.txt";
    command += " 2>" + quoted(err_path) + " </dev/null";

    run_result result{};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = extract_test::read_file(err_path);
    std::filesystem::remove(err_path);
    return result;
}

} // namespace cli_test
