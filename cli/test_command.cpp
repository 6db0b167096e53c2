// tarnwick-cli test: checks every entry below a path (the whole archive with its checksums
// without one) and prints each problem as it is found, then a summary line.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "verify/archive_test.h"

nlohmann::ordered_json finding_json(const std::string& path, const std::string& problem, bool warning)
{
    return {{"path", path}, {"problem", problem}, {"kind", warning ? "warning" : "damage"}};
}

int run_test(const Archive& archive, const std::string& archive_name, const std::string& path,
             unsigned jobs, const std::string& prefix, nlohmann::ordered_json* json)
{
    const std::string shown_prefix = printable(prefix);
    const found_item found = find_item(archive, path);
    const bool terminal = ::isatty(STDERR_FILENO);
    std::unique_ptr<terminal_progress> bar;
    if (terminal)
        bar = std::make_unique<terminal_progress>(stderr);

    test_options options;
    options.jobs = jobs;
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    options.found = [&](const finding& f) {
        const std::string where_raw = f.path.empty() ? archive_name : f.path;
        if (json) {
            findings.push_back(finding_json(where_raw, f.problem, f.level == severity::warning));
            return;
        }
        // The bar's line is taken back before a problem's line goes to the same screen.
        if (bar)
            std::fputs("\r\033[K", stderr);
        // Paths and problems quote archive names: never let their bytes drive the terminal.
        const std::string where = printable(where_raw);
        print_out("%s%s: %s%s\n", shown_prefix.c_str(), where.c_str(), f.level == severity::warning ? "warning: " : "",
                    printable(f.problem).c_str());
        flush_out();
    };
    std::uint64_t bytes_shown = 0;
    options.progress = [&](const test_progress& p) {
        if (!bar)
            return;
        bar->range(static_cast<int>(std::min<std::uint64_t>(p.files_total, INT32_MAX)));
        bar->value(static_cast<int>(std::min<std::uint64_t>(p.files_done, INT32_MAX)));
        if (p.current)
            bar->status(name_text(*p.current));
        bar->written(p.bytes_done - bytes_shown);
        bytes_shown = p.bytes_done;
    };

    const test_report report = test_archive(archive, found.item, normalized_path(path), options);
    bar.reset();
    if (json)
        *json = {{"archive", archive_name},
                 {"path", normalized_path(path)},
                 {"files", report.files},
                 {"bytes", report.bytes},
                 {"stopped", report.stopped},
                 {"sound", report.sound()},
                 {"summary", summary_text(report)},
                 {"findings", std::move(findings)}};
    else
        print_out("%s%s\n", shown_prefix.c_str(), summary_text(report).c_str());
    return report.sound() ? 0 : 1;
}
