// tarnwick-cli: list, extract, cat and describe SGA archives from a terminal or a script.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "cli/archive_path.h"
#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "cli/utf8_arguments.h"
#include "extract/signal_cleanup.h"
#include "io/descriptor_limit.h"
#include "io/mapped_file.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"

namespace {

// Thrown when no command fits the words given. It does not derive from std::exception, so main's
// general handler cannot take it for a failed run; it leads to the usage text and status 2.
struct usage_error {};

grep_options grep_of(const command_line& args)
{
    return {.ignore_case = args.ignore_case, .paths_only = args.long_format, .jobs = args.jobs};
}

// The archive file being read, so that any outcome can be checked against a change on disk.
struct loaded {
    std::string path;
    std::shared_ptr<File> file;
};

std::shared_ptr<Archive> load(const std::string& path, loaded& into)
{
    std::string reason;
    std::shared_ptr<File> file = open_mapped_file(path.c_str(), reason);
    if (!file)
        throw std::runtime_error("Could not open " + path + ": " + reason);
    into = {path, file};
    return open_archive(std::move(file));
}

bool is_folder(const std::string& path)
{
    // The overload with an error code does not throw. A path that does not exist is simply no
    // folder, and opening it as an archive then gives the error the user sees.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The archives below a folder; those that cannot be opened or read are reported here, once,
// and left out. False when any could not be.
bool open_members(const std::string& folder, archive_set& set)
{
    set = open_folder(folder);
    for (const archive_failure& failure : set.failures)
        std::fprintf(stderr, "tarnwick-cli: %s\n", printable(failure_text(failure)).c_str());
    // Only a folder without any archive ends here. When there were some but none opened, the
    // reasons are already printed and the caller decides what follows.
    if (set.archives.empty() && set.failures.empty())
        throw std::runtime_error("No SGA archive in " + folder);
    return set.failures.empty();
}

// `opened` gets the archives read, for the check after the command.
int run_folder_command(const command_line& args, std::vector<member_archive>& opened)
{
    const auto& p = args.positional;
    const std::string path = p.size() > 1 ? p[1] : std::string();
    archive_set set;
    const bool all_opened = open_members(p[0], set);
    opened = set.archives;
    // info and test go over each archive on its own.
    if (args.command == "info" && p.size() == 1) {
        for (const member_archive& member : set.archives)
            run_info(*member.archive, member.relative_path + ": ");
        return all_opened ? 0 : 1;
    }
    if (args.command == "test" && (p.size() == 1 || p.size() == 2)) {
        int status = all_opened ? 0 : 1;
        bool tested = false;
        for (const member_archive& member : set.archives) {
            // With a PATH, the archives that hold it.
            try {
                find_item(*member.archive, path);
            } catch (const std::runtime_error&) {
                continue;
            }
            tested = true;
            if (run_test(*member.archive, member.relative_path, path, args.jobs,
                         member.relative_path + ": ") != 0)
                status = 1;
        }
        if (!tested && !set.archives.empty())
            throw std::runtime_error("No such directory or file in the archive: " + path);
        return status;
    }
    // grep too: every file of every archive holds its own content.
    if (args.command == "grep" && p.size() >= 2) {
        int status = all_opened ? 0 : 1;
        bool matched = false;
        for (const member_archive& member : set.archives) {
            try {
                if (run_grep(*member.archive, p[1], {p.begin() + 2, p.end()}, grep_of(args),
                             member.relative_path + ": ") == 0)
                    matched = true;
                else
                    status = 1;
            } catch (const std::runtime_error& error) {
                // A pattern that selects nothing in one archive may select files in another.
                const std::string message = error.what();
                if (!message.starts_with("No file matches "))
                    throw;
            }
        }
        return matched ? status : 1;
    }
    if (set.archives.empty())
        throw std::runtime_error("No archive in " + p[0] + " could be opened");
    const auto merged = std::make_shared<const MergedArchive>(std::move(set.archives));
    // An archive left out may hold a newer copy of any file: what is listed is told as
    // incomplete (exit 1), and no content is taken from an older copy in its place.
    const auto incomplete = [&](int status) { return all_opened ? status : 1; };
    const auto only_if_complete = [&] {
        if (!all_opened)
            throw std::runtime_error("Not every archive in " + p[0] +
                                     " could be read: nothing was taken out, since one of them "
                                     "may hold a newer copy");
    };
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return incomplete(run_list(*merged, path, args.long_format));
    if (args.command == "extract" && !p.empty() && args.destination &&
        !args.destination->empty()) {
        only_if_complete();
        return run_extract(*merged, std::vector<std::string>(p.begin() + 1, p.end()),
                           *args.destination, args.jobs, args.existing);
    }
    if (args.command == "find" && p.size() == 2)
        return incomplete(run_find(merged, p[1]));
    if (args.command == "cat" && p.size() == 2) {
        only_if_complete();
        return run_cat(*merged, path, args.jobs);
    }
    if (args.command == "chunks" && p.size() == 2) {
        only_if_complete();
        return run_chunks(*merged, path);
    }
    if (args.command == "convert" && !p.empty() && args.destination &&
        !args.destination->empty()) {
        only_if_complete();
        return run_convert(*merged, std::vector<std::string>(p.begin() + 1, p.end()),
                           *args.destination, args.names, args.jobs);
    }
    throw usage_error{};
}

// A member rewritten or truncated while the command read it, as for a single archive: what was
// shown may be neither its old bytes nor its new ones.
void refuse_changed_members(const std::string& folder, const std::vector<member_archive>& read)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    for (const member_archive& member : read)
        if (archive_changed_on_disk(*member.archive))
            throw std::runtime_error("The archive " + base + member.relative_path +
                                     " changed on disk while it was read");
}

int dispatch_folder(const command_line& args)
{
    std::vector<member_archive> read;
    int status = 0;
    try {
        status = run_folder_command(args, read);
    } catch (const std::runtime_error&) {
        refuse_changed_members(args.positional[0], read); // the change is the cause to tell
        throw;
    }
    refuse_changed_members(args.positional[0], read);
    return status;
}

int dispatch(const command_line& args, loaded& archive_file)
{
    const auto& p = args.positional;
    if (!p.empty() && is_folder(p[0]))
        return dispatch_folder(args);
    const std::string path = p.size() > 1 ? p[1] : std::string();
    if (args.command == "info" && p.size() == 1)
        return run_info(*load(p[0], archive_file));
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return run_list(*load(p[0], archive_file), path, args.long_format);
    if (args.command == "extract" && !p.empty() && args.destination &&
        !args.destination->empty())
        return run_extract(*load(p[0], archive_file),
                           std::vector<std::string>(p.begin() + 1, p.end()), *args.destination,
                           args.jobs, args.existing);
    if (args.command == "find" && p.size() == 2)
        return run_find(*load(p[0], archive_file), p[1]);
    if (args.command == "cat" && p.size() == 2)
        return run_cat(*load(p[0], archive_file), path, args.jobs);
    if (args.command == "test" && (p.size() == 1 || p.size() == 2))
        return run_test(*load(p[0], archive_file), p[0], path, args.jobs);
    if (args.command == "grep" && p.size() >= 2)
        return run_grep(*load(p[0], archive_file), p[1], {p.begin() + 2, p.end()}, grep_of(args));
    if (args.command == "chunks" && p.size() == 2)
        return run_chunks(*load(p[0], archive_file), path);
    if (args.command == "convert" && !p.empty() && args.destination && !args.destination->empty())
        return run_convert(*load(p[0], archive_file),
                           std::vector<std::string>(p.begin() + 1, p.end()), *args.destination,
                           args.names, args.jobs);
    throw usage_error{};
}

// Status 2 sets a command line that cannot run apart from the 1 of a failed run or of a find
// without matches.
int usage_failure()
{
    std::fputs(command_line_usage, stderr);
    return 2;
}

int fail(const std::string& message)
{
    flush_out_quietly();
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
    raise_descriptor_limit();
    std::optional<command_line> args;
    try {
        const std::vector<std::string> words = utf8_arguments(argc, argv);
        args = parse_command_line(
            std::vector<std::string>(words.begin() + (words.empty() ? 0 : 1), words.end()));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    if (!args)
        return usage_failure();
    if (args->wants != command_line::request::run) {
        try {
            if (args->wants == command_line::request::help)
                print_out("%s", command_line_usage);
            else
                print_out("tarnwick-cli %s\n", TARNWICK_VERSION);
            finish_out();
        } catch (const std::exception& error) {
            return fail(error.what());
        }
        return 0;
    }
    // A run that is told to end leaves no temporary behind; a file-size limit is a failed write.
    install_signal_cleanup();
    loaded archive_file;
    const auto changed = [&] { return archive_file.file && archive_file.file->changed_on_disk(); };
    try {
        const int status = dispatch(*args, archive_file);
        if (changed())
            return fail(changed_message(archive_file));
        // What was printed counts only once it reached its destination.
        finish_out();
        return status;
    } catch (const usage_error&) {
        return usage_failure();
    } catch (const std::exception& error) {
        return fail(changed() ? changed_message(archive_file) : std::string(error.what()));
    }
}
