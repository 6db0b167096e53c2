// tarnwick-cli's command line, parsed with CLI11 but held to the spellings the tool has always
// taken, so that a script keeps meaning what it meant.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

const char command_line_usage[] =
    "usage: tarnwick-cli info ARCHIVE\n"
    "       tarnwick-cli list [-l] ARCHIVE [PATH]\n"
    "       tarnwick-cli extract [-j N] [--existing replace|skip|rename] ARCHIVE\n"
    "                            [PATH|PATTERN]... -o DEST\n"
    "       tarnwick-cli find ARCHIVE PATTERN\n"
    "       tarnwick-cli cat [-j N] ARCHIVE PATH\n"
    "       tarnwick-cli test [-j N] ARCHIVE [PATH]\n"
    "       tarnwick-cli grep [-i] [-l] [-j N] ARCHIVE TEXT [PATTERN]...\n"
    "       tarnwick-cli chunks ARCHIVE PATH\n"
    "       tarnwick-cli convert [-j N] ARCHIVE [PATH|PATTERN]... -o DEST [--names FILE]\n"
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
    "  grep     every line holding TEXT in the files PATTERNs select (all without one,\n"
    "           chosen as find chooses) as PATH:LINE:TEXT, text decoded as the preview\n"
    "           decodes it (UTF-8, Windows-1252, UTF-16); \"PATH: binary file matches\"\n"
    "           for other files; -i ignores case, -l prints each matching path once.\n"
    "           Exit status 1 when nothing matches or a file cannot be read\n"
    "  chunks   the chunk tree of a chunk file: one line per chunk with its type, id,\n"
    "           version, size, offset and name, indented by depth\n"
    "  convert  every texture (as PNG), game data table (.rgd, as JSON) and string table\n"
    "           (.ucs, as UTF-8 text) below the PATHs under DEST with its archive path,\n"
    "           the new extension after the old (units/spear.rgd.json); other files are\n"
    "           skipped and counted. --names FILE: key names for the older game data\n"
    "           tables, one a line. Exit status 1 when any file could not be converted\n"
    "Options of extract, cat, test, grep and convert, anywhere after the command:\n"
    "  -j N, --jobs N  inflate with N threads (default: one per core; 1: no extra thread)\n"
    "Options of extract:\n"
    "  --existing replace|skip|rename  a file that exists in DEST already is replaced\n"
    "           (the default), kept with the new one not written, or kept with the new\n"
    "           one written as NAME (2).EXT, NAME (3).EXT...\n";

namespace {

std::optional<existing_files> existing_policy(const std::string& text)
{
    if (text == "replace")
        return existing_files::replace;
    if (text == "skip")
        return existing_files::skip;
    if (text == "rename")
        return existing_files::keep_both;
    return std::nullopt;
}

// More threads than this would only queue behind one another.
constexpr unsigned max_jobs = 256;

// Decimal digits only: a typo must not silently mean "one per core", nor "010" eight.
std::optional<unsigned> job_count(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > max_jobs)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return value;
}

// The commands that inflate entries and so take the job count.
bool takes_jobs(const std::string& command)
{
    return command == "extract" || command == "cat" || command == "test" || command == "grep" ||
           command == "convert";
}

// The options whose value is the next word, whatever it looks like (CLI11 takes it so too).
bool takes_next_word(const std::string& command, const std::string& word)
{
    return (command == "extract" && (word == "-o" || word == "--existing")) ||
           (command == "convert" && (word == "-o" || word == "--names")) ||
           (takes_jobs(command) && (word == "-j" || word == "--jobs"));
}

// The other spellings of the command's options: "-l", "-jN" and "--jobs=N" (N is checked later).
bool whole_option(const std::string& command, const std::string& word)
{
    if (command == "list" && word == "-l")
        return true;
    if (command == "extract" && word.starts_with("--existing=") && word.size() > 11)
        return true;
    if (command == "grep" && (word == "-l" || word == "-i"))
        return true;
    return takes_jobs(command) &&
           (word.starts_with("-j") || (word.starts_with("--jobs=") && word.size() > 7));
}

// CLI11 takes more than this tool ever has: "-oDEST" and "-o=DEST", bundled flags ("-ll"), a
// word such as "-1" or "---x" as an argument, "--jobs= 2" as two jobs. So before "--" every word
// that looks like an option must be one of the command's, spelt as before.
bool options_spelt_as_ever(const std::vector<std::string>& words)
{
    const std::string& command = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--")
            return true;
        if (takes_next_word(command, word))
            ++i;
        else if (word.size() > 1 && word[0] == '-' && !whole_option(command, word))
            return false;
    }
    return true;
}

} // namespace

std::optional<command_line> parse_command_line(const std::vector<std::string>& words)
{
    using request = command_line::request;
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h"))
        return command_line{.wants = request::help};
    if (words.size() == 1 && words[0] == "--version")
        return command_line{.wants = request::version};
    if (words.empty() || !options_spelt_as_ever(words))
        return std::nullopt;

    command_line parsed{.command = words[0]};
    CLI::App app;
    // Help is --help alone, answered above: CLI11 prints nothing of its own.
    app.set_help_flag();
    // Its Windows default would read a path such as "/x" as an option.
    app.allow_windows_style_options(false);
    std::string destination;
    CLI::Option* output = nullptr;
    std::vector<std::string> jobs;
    std::vector<std::string> existing;
    if (parsed.command == "list" || parsed.command == "grep")
        app.add_flag("-l", parsed.long_format);
    if (parsed.command == "grep")
        app.add_flag("-i", parsed.ignore_case);
    std::string names;
    CLI::Option* names_option = nullptr;
    if (parsed.command == "extract") {
        output = app.add_option("-o", destination); // once: a second one is refused
        app.add_option("--existing", existing)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    if (parsed.command == "convert") {
        output = app.add_option("-o", destination);
        names_option = app.add_option("--names", names);
    }
    if (takes_jobs(parsed.command))
        app.add_option("-j,--jobs", jobs)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("words", parsed.positional);

    // CLI11 takes the words last first.
    std::vector<std::string> rest(words.rbegin(), words.rend() - 1);
    try {
        app.parse(rest);
    } catch (const CLI::ParseError&) {
        return std::nullopt;
    }
    if (output && output->count() > 0)
        parsed.destination = destination;
    if (names_option && names_option->count() > 0)
        parsed.names = names;
    // Each count given is checked; the last one holds.
    for (const std::string& text : jobs) {
        const std::optional<unsigned> count = job_count(text);
        if (!count)
            return std::nullopt;
        parsed.jobs = *count;
    }
    // Likewise each answer given is checked; the last one holds.
    for (const std::string& text : existing) {
        const std::optional<existing_files> policy = existing_policy(text);
        if (!policy)
            return std::nullopt;
        parsed.existing = *policy;
    }
    return parsed;
}
