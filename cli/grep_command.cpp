// tarnwick-cli grep: the lines of the archive's files that hold a text, in archive order.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "archive/name_text.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "search/content_search.h"
#include "search/search_index.h"
#include "search/search_match.h"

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

// Every file, or those that any of `patterns` selects (as find selects them), in archive order.
std::vector<content_target> chosen_files(const search_index& index,
                                         const std::vector<std::string>& patterns)
{
    std::vector<std::uint32_t> chosen;
    if (patterns.empty()) {
        chosen.resize(index.size());
        for (std::uint32_t i = 0; i < chosen.size(); ++i)
            chosen[i] = i;
    }
    for (const std::string& pattern : patterns) {
        const auto hits = search_files(index, search_query(name_text(pattern)));
        if (!hits || hits->empty())
            throw std::runtime_error("No file matches " + pattern);
        chosen.insert(chosen.end(), hits->begin(), hits->end());
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::vector<content_target> targets;
    targets.reserve(chosen.size());
    for (const std::uint32_t i : chosen)
        targets.push_back({index.item(i), index.path(i)});
    return targets;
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
    const std::vector<content_target> targets = chosen_files(index, patterns);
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
