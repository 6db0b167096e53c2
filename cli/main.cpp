// tarnwick-cli: list, extract, cat and describe SGA archives from a terminal or a script.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "cli/archive_path.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/open_failure.h"
#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "cli/utf8_arguments.h"
#include "extract/signal_cleanup.h"
#include "io/mapped_file.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"
#include "verify/members_test.h"

namespace {

struct usage_error {
    std::string problem;
};

// What is wrong with a command line whose command and options were fine.
usage_error wrong_arguments(const command_line& args)
{
    if (args.command == "extract" && (!args.destination || args.destination->empty()))
        return {"extract needs -o DEST"};
    return {"wrong number of arguments for " + args.command};
}

// The archive file being read, so that any outcome can be checked against a change on disk.
struct loaded {
    std::string path;
    std::shared_ptr<File> file;
};

std::shared_ptr<Archive> load(const std::string& path, loaded& into)
{
    std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + path + ": " + open_failure_reason(path));
    into = {path, file};
    return open_archive(std::move(file));
}

bool is_folder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

int print_json(const nlohmann::ordered_json& document)
{
    std::printf("%s\n", json_text(document).c_str());
    return 0;
}

// The archives below a folder; those that cannot be opened are left out, and reported here,
// once, unless `quiet` (test reports them as its own findings). False when any could not be.
bool open_members(const std::string& folder, archive_set& set, bool quiet)
{
    set = open_folder(folder);
    for (const archive_failure& failure : set.failures)
        if (!quiet)
            std::fprintf(stderr, "tarnwick-cli: %s\n", printable(failure_text(failure)).c_str());
    if (set.archives.empty() && set.failures.empty())
        throw std::runtime_error("No SGA archive in " + folder);
    return set.failures.empty();
}

int dispatch_folder(const command_line& args)
{
    const auto& p = args.positional;
    const std::string path = p.size() > 1 ? p[1] : std::string();
    archive_set set;
    const bool all_opened = open_members(p[0], set, args.command == "test");
    // info and test go over each archive on its own.
    if (args.command == "info" && p.size() == 1) {
        if (args.json) {
            nlohmann::ordered_json archives = nlohmann::ordered_json::array();
            for (const member_archive& member : set.archives) {
                nlohmann::ordered_json one = {{"archive", member.relative_path}};
                one.update(info_json(*member.archive));
                archives.push_back(std::move(one));
            }
            nlohmann::ordered_json unopened = nlohmann::ordered_json::array();
            for (const archive_failure& failure : set.failures)
                unopened.push_back(
                    {{"archive", failure.relative_path}, {"reason", failure.message}});
            return print_json({{"archives", std::move(archives)}, {"unopened", std::move(unopened)}});
        }
        for (const member_archive& member : set.archives)
            run_info(*member.archive, member.relative_path + ": ");
        return 0;
    }
    if (args.command == "test" && (p.size() == 1 || p.size() == 2)) {
        int status = all_opened ? 0 : 1;
        // An archive the test could not read is a problem of the test, on its output.
        nlohmann::ordered_json unopened = nlohmann::ordered_json::array();
        for (const archive_failure& failure : set.failures) {
            const finding f = unopened_finding(failure);
            if (args.json)
                unopened.push_back(finding_json(f.path, f.problem, false));
            else
                std::printf("%s: %s\n", printable(f.path).c_str(), printable(f.problem).c_str());
        }
        nlohmann::ordered_json archives = nlohmann::ordered_json::array();
        bool tested = false;
        for (const member_archive& member : set.archives) {
            // With a PATH, the archives that hold it.
            try {
                find_item(*member.archive, path);
            } catch (const std::runtime_error&) {
                continue;
            }
            tested = true;
            nlohmann::ordered_json one;
            if (run_test(*member.archive, member.relative_path, path, args.jobs,
                         member.relative_path + ": ", args.json ? &one : nullptr) != 0)
                status = 1;
            if (args.json)
                archives.push_back(std::move(one));
        }
        if (!tested && !set.archives.empty())
            throw std::runtime_error("No such directory or file in the archive: " + path);
        if (args.json)
            print_json({{"archives", std::move(archives)},
                        {"findings", std::move(unopened)},
                        {"sound", status == 0}});
        return status;
    }
    if (set.archives.empty())
        throw std::runtime_error("No archive in " + p[0] + " could be opened");
    const auto merged = std::make_shared<const MergedArchive>(std::move(set.archives),
                                                              std::move(set.failures));
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return run_list(*merged, path, {args.long_format, args.json});
    if (args.command == "extract" && !p.empty() && args.destination &&
        !args.destination->empty())
        return run_extract(*merged, std::vector<std::string>(p.begin() + 1, p.end()),
                           *args.destination, args.jobs);
    if (args.command == "find" && p.size() == 2)
        return run_find(merged, p[1], args.json);
    if (args.command == "cat" && p.size() == 2)
        return run_cat(*merged, path, args.jobs);
    throw wrong_arguments(args);
}

int dispatch(const command_line& args, loaded& archive_file)
{
    const auto& p = args.positional;
    if (!p.empty() && is_folder(p[0]))
        return dispatch_folder(args);
    const std::string path = p.size() > 1 ? p[1] : std::string();
    if (args.command == "info" && p.size() == 1)
        return args.json ? print_json(info_json(*load(p[0], archive_file)))
                         : run_info(*load(p[0], archive_file));
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return run_list(*load(p[0], archive_file), path, {args.long_format, args.json});
    if (args.command == "extract" && !p.empty() && args.destination &&
        !args.destination->empty())
        return run_extract(*load(p[0], archive_file),
                           std::vector<std::string>(p.begin() + 1, p.end()), *args.destination,
                           args.jobs);
    if (args.command == "find" && p.size() == 2)
        return run_find(*load(p[0], archive_file), p[1], args.json);
    if (args.command == "cat" && p.size() == 2)
        return run_cat(*load(p[0], archive_file), path, args.jobs);
    if (args.command == "test" && (p.size() == 1 || p.size() == 2)) {
        if (!args.json)
            return run_test(*load(p[0], archive_file), p[0], path, args.jobs);
        nlohmann::ordered_json report;
        const int status = run_test(*load(p[0], archive_file), p[0], path, args.jobs, "", &report);
        print_json(report);
        return status;
    }
    throw wrong_arguments(args);
}

// What was wrong first, then how it is done.
int usage_failure(const std::string& problem)
{
    std::fprintf(stderr, "tarnwick-cli: %s\n", printable(problem).c_str());
    std::fputs(command_line_usage, stderr);
    return 2;
}

int fail(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tarnwick-cli: %s\n", printable(message).c_str());
    return 1;
}

// Whatever a command made of an archive that another process truncated or rewrote meanwhile
// (an error, or output from zeroed tables), the change is what the user is told.
std::string changed_message(const loaded& archive_file)
{
    return "The archive " + archive_file.path + " changed on disk while it was read";
}

} // namespace

int main(int argc, char** argv)
{
    prepare_standard_streams();
    command_line args;
    try {
        const std::vector<std::string> words = utf8_arguments(argc, argv);
        args = parse_command_line(
            std::vector<std::string>(words.begin() + (words.empty() ? 0 : 1), words.end()));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    if (args.wants == command_line::request::wrong)
        return usage_failure(args.problem);
    if (args.wants == command_line::request::help) {
        std::fputs(command_line_usage, stdout);
        return 0;
    }
    if (args.wants == command_line::request::version) {
        std::printf("tarnwick-cli %s\n", TARNWICK_VERSION);
        return 0;
    }
    // A run that is told to end leaves no temporary behind; a file-size limit is a failed write.
    install_signal_cleanup();
    loaded archive_file;
    const auto changed = [&] { return archive_file.file && archive_file.file->changed_on_disk(); };
    try {
        const int status = dispatch(args, archive_file);
        if (changed())
            return fail(changed_message(archive_file));
        return status;
    } catch (const usage_error& wrong) {
        return usage_failure(wrong.problem);
    } catch (const std::exception& error) {
        return fail(changed() ? changed_message(archive_file) : std::string(error.what()));
    }
}
