// tarnwick-cli: list, extract, cat and describe SGA archives from a terminal or a script.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/jobs_option.h"
#include "cli/terminal_text.h"
#include "extract/signal_cleanup.h"
#include "io/mapped_file.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"

namespace {

const char usage[] =
    "usage: tarnwick-cli info ARCHIVE\n"
    "       tarnwick-cli list [-l] ARCHIVE [PATH]\n"
    "       tarnwick-cli extract [-j N] ARCHIVE [PATH|PATTERN]... -o DEST\n"
    "       tarnwick-cli find ARCHIVE PATTERN\n"
    "       tarnwick-cli cat [-j N] ARCHIVE PATH\n"
    "       tarnwick-cli test [-j N] ARCHIVE [PATH]\n"
    "       tarnwick-cli --help | --version\n"
    "\n"
    "ARCHIVE may be a folder: every .sga file below it, as one hierarchy in which a later\n"
    "archive (by relative path) overrides an earlier one's files. list -l and find then name\n"
    "each file's archive; info and test go over every archive.\n"
    "PATH is an entry point's name, then directory names and possibly a file name, joined\n"
    "with '/'. Without PATH, list and extract take every entry point.\n"
    "  info     version, table placement and counts of the archive\n"
    "  list     one line per file below PATH; -l adds size, packed size, time (UTC),\n"
    "           storage (stored, zlib, Brotli), CRC-32 and verification kind\n"
    "  extract  writes the files below PATH under DEST (each entry point into DEST/NAME/\n"
    "           without PATH; one file as DEST/NAME)\n"
    "           several PATHs or PATTERNs: matching and named files side by side in DEST,\n"
    "           named directories as DEST/NAME/\n"
    "  find     the path of every file whose name holds PATTERN, ignoring case, in archive\n"
    "           order; with '*' or '?' PATTERN is a glob for the whole name; with '/' it\n"
    "           is matched against the whole path. Exit status 1 when nothing matches\n"
    "  cat      writes one file's content to standard output\n"
    "  test     checks every file below PATH (and the archive's checksums without PATH);\n"
    "           prints each problem, exits 1 when anything is damaged\n"
    "Options of extract, cat and test, anywhere after the command:\n";

struct usage_error {};

struct arguments {
    std::string command;
    std::vector<std::string> positional;
    bool long_format = false;
    std::string destination;
    bool has_destination = false;
    unsigned jobs = 0; // 0: one per core
};

// The commands that inflate entries and so take the job count.
bool takes_jobs(const std::string& command)
{
    return command == "extract" || command == "cat" || command == "test";
}

arguments parse(int argc, char** argv)
{
    arguments args;
    if (argc < 2)
        throw usage_error{};
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (takes_jobs(args.command)) {
            const jobs_option jobs = take_jobs_option(argc, argv, i, args.jobs);
            if (jobs == jobs_option::invalid)
                throw usage_error{};
            if (jobs == jobs_option::taken)
                continue;
        }
        if (arg == "-l" && args.command == "list") {
            args.long_format = true;
        } else if (arg == "-o" && args.command == "extract") {
            if (i + 1 >= argc || args.has_destination)
                throw usage_error{};
            args.destination = argv[++i];
            args.has_destination = true;
        } else if (arg == "--") {
            args.positional.insert(args.positional.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw usage_error{};
        } else {
            args.positional.push_back(arg);
        }
    }
    return args;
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
        throw std::runtime_error("Could not open " + path);
    into = {path, file};
    return open_archive(std::move(file));
}

bool is_folder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The archives below a folder; those that cannot be opened are reported here, once, and left
// out. False when any could not be.
bool open_members(const std::string& folder, archive_set& set)
{
    set = open_folder(folder);
    for (const archive_failure& failure : set.failures)
        std::fprintf(stderr, "tarnwick-cli: %s\n", printable(failure_text(failure)).c_str());
    if (set.archives.empty() && set.failures.empty())
        throw std::runtime_error("No SGA archive in " + folder);
    return set.failures.empty();
}

int dispatch_folder(const arguments& args)
{
    const auto& p = args.positional;
    const std::string path = p.size() > 1 ? p[1] : std::string();
    archive_set set;
    const bool all_opened = open_members(p[0], set);
    // info and test go over each archive on its own.
    if (args.command == "info" && p.size() == 1) {
        for (const member_archive& member : set.archives)
            run_info(*member.archive, member.relative_path + ": ");
        return 0;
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
    if (set.archives.empty())
        throw std::runtime_error("No archive in " + p[0] + " could be opened");
    const auto merged = std::make_shared<const MergedArchive>(std::move(set.archives));
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return run_list(*merged, path, args.long_format);
    if (args.command == "extract" && !p.empty() && args.has_destination &&
        !args.destination.empty())
        return run_extract(*merged, std::vector<std::string>(p.begin() + 1, p.end()),
                           args.destination, args.jobs);
    if (args.command == "find" && p.size() == 2)
        return run_find(merged, p[1]);
    if (args.command == "cat" && p.size() == 2)
        return run_cat(*merged, path, args.jobs);
    throw usage_error{};
}

int dispatch(const arguments& args, loaded& archive_file)
{
    const auto& p = args.positional;
    if (!p.empty() && is_folder(p[0]))
        return dispatch_folder(args);
    const std::string path = p.size() > 1 ? p[1] : std::string();
    if (args.command == "info" && p.size() == 1)
        return run_info(*load(p[0], archive_file));
    if (args.command == "list" && (p.size() == 1 || p.size() == 2))
        return run_list(*load(p[0], archive_file), path, args.long_format);
    if (args.command == "extract" && !p.empty() && args.has_destination &&
        !args.destination.empty())
        return run_extract(*load(p[0], archive_file),
                           std::vector<std::string>(p.begin() + 1, p.end()), args.destination,
                           args.jobs);
    if (args.command == "find" && p.size() == 2)
        return run_find(*load(p[0], archive_file), p[1]);
    if (args.command == "cat" && p.size() == 2)
        return run_cat(*load(p[0], archive_file), path, args.jobs);
    if (args.command == "test" && (p.size() == 1 || p.size() == 2))
        return run_test(*load(p[0], archive_file), p[0], path, args.jobs);
    throw usage_error{};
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
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        std::fputs(jobs_option_help, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarnwick-cli %s\n", TARNWICK_VERSION);
        return 0;
    }
    // A run that is told to end leaves no temporary behind; a file-size limit is a failed write.
    install_signal_cleanup();
    loaded archive_file;
    const auto changed = [&] { return archive_file.file && archive_file.file->changed_on_disk(); };
    try {
        const int status = dispatch(parse(argc, argv), archive_file);
        if (changed())
            return fail(changed_message(archive_file));
        return status;
    } catch (const usage_error&) {
        std::fputs(usage, stderr);
        std::fputs(jobs_option_help, stderr);
        return 2;
    } catch (const std::exception& error) {
        return fail(changed() ? changed_message(archive_file) : std::string(error.what()));
    }
}
