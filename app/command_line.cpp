// Reading the window program's arguments: options, the archive path and file URIs.
#include "app/command_line.h"

#include "app/launch_path.h"

#include <cctype>
#include <optional>
#include <vector>

// Turns the program's arguments into a launch_request. parse_command_line goes through them in
// order and returns at the first help, version or unknown option; what remains are archive names.
// A single name passes through path_from_argument, which decodes file: URIs, and then becomes
// absolute.
const char launch_usage[] =
    "usage: tarnwick [ARCHIVE|FOLDER]\n"
    "       tarnwick --help | --version\n"
    "\n"
    "Opens the SGA archive ARCHIVE, a path or a file:// URI, in the window; a FOLDER opens\n"
    "every .sga file below it as one.\n";

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte of
    // a UTF-8 name can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Escapes that would make a different path than the one shown (a separator or the end of the
// string inside a name) make the URI name nothing.
std::optional<std::string> percent_decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the escape is at 1 and 1 + 2 reaches the size 3, so
        // the text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space; "%2F" gives 47, a slash, and is refused below.
        const char c = static_cast<char>(high * 16 + low);
        if (c == '/' || c == '\0')
            return std::nullopt;
        out += c;
        // Decoded text is not decoded again: "%2541" becomes "%41".
        i += 2;
    }
    return out;
}

// Only the text is folded, so the prefix must be given in lower case.
bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::string path_from_argument(std::string_view argument)
{
    if (!starts_with_no_case(argument, "file:"))
        return std::string(argument);
    std::string_view rest = argument.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::string(argument);
        const std::string_view host = rest.substr(0, slash);
        // The length test turns the prefix test into equality, so "localhost.example" is refused
        // as another host.
        if (!host.empty() && !(host.size() == 9 && starts_with_no_case(host, "localhost")))
            return std::string(argument);
        // The slash stays as the path's first character: "localhost/p" leaves "/p".
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with("/"))
        return std::string(argument);
    std::optional<std::string> path = percent_decoded(rest);
    return path ? *path : std::string(argument);
}

launch_request parse_command_line(int argc, const char* const* argv,
                                  const std::string& current_directory)
{
    launch_request request;
    std::vector<std::string> archives;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only the first "--" is dropped; a later one is an archive name.
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && (arg == "--help" || arg == "-h")) {
            request.what = launch_request::action::help;
            return request;
        } else if (!options_ended && arg == "--version") {
            request.what = launch_request::action::version;
            // A lone "-" is too short to be an option and counts as an archive name.
            return request;
        } else if (!options_ended && arg.size() > 1 && arg.front() == '-') {
            request.what = launch_request::action::usage_error;
            request.problem = "unknown option '" + std::string(arg) + "'";
            return request;
        } else {
            archives.emplace_back(arg);
        }
    }
    // Counted after the loop, so "a b --help" still shows the help.
    if (archives.size() > 1) {
        request.what = launch_request::action::usage_error;
        request.problem = "one archive at a time";
        return request;
    }
    if (archives.size() == 1) {
        const std::string& given = archives.front();
        const std::string path = path_from_argument(given);
        // A URI that names no local path is kept as given, so that the window can say it
        // cannot open it.
        const bool unresolved_uri = path == given && starts_with_no_case(given, "file:");
        request.archive =
            path.empty() || unresolved_uri ? path : absolute_launch_path(path, current_directory);
    }
    return request;
}
