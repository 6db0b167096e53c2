// tarnwick-cli grep: the lines of the archive's files that hold a text, in archive order.
#include <cstdio>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "search/content_search.h"
#include "search/content_targets.h"
#include "search/search_index.h"

namespace {

// A matching line as the terminal may show it: tabs, which source files are full of, stay tabs.
std::string shown_line(std::string_view text)
{
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        out += printable(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return out;
        out += '\t';
        start = tab + 1;
    }
}

} // namespace

int run_grep(const Archive& archive, const std::string& text,
             const std::vector<std::string>& patterns, const grep_options& grep,
             const std::string& prefix)
{
    if (text.empty())
        throw std::runtime_error("The text to search for is empty");
    if (text.find('\n') != std::string::npos)
        throw std::runtime_error("The text to search for holds a line break: lines are "
                                 "searched one at a time");
    const search_index index(archive);
    const content_selection selection = select_content(index, patterns);
    if (selection.unmatched)
        throw std::runtime_error("No file matches " + *selection.unmatched);
    const std::vector<content_target>& targets = selection.targets;
    const std::string shown_prefix = printable(prefix);

    content_search_options options;
    options.jobs = grep.jobs;
    options.first_per_file = grep.paths_only;
    options.found = [&](const content_hit& hit) {
        const std::string path = printable(targets[hit.file].path);
        if (grep.paths_only)
            std::printf("%s%s\n", shown_prefix.c_str(), path.c_str());
        else if (hit.binary)
            std::printf("%s%s: binary file matches\n", shown_prefix.c_str(), path.c_str());
        else
            std::printf("%s%s:%llu:%s\n", shown_prefix.c_str(), path.c_str(),
                        static_cast<unsigned long long>(hit.line), shown_line(hit.text).c_str());
    };
    options.failed = [&](std::size_t, const std::string& message) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarnwick-cli: %s%s\n", shown_prefix.c_str(),
                     printable(message).c_str());
    };
    const content_search_report report =
        search_contents(archive, targets, content_query{text, grep.ignore_case}, options);
    std::fflush(stdout);
    // As grep does: 1 when nothing matched; and a file that could not be searched may have
    // held a match, so the search is not called a success either.
    return report.hits > 0 && report.failures == 0 ? 0 : 1;
}
