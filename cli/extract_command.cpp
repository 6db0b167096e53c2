// tarnwick-cli extract: everything below a path, or one file, written under a destination.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/terminal_progress.h"
#include "extract/created_directories.h"
#include "extract/disk_output.h"
#include "extract/extract_directory.h"
#include "extract/extract_files.h"
#include "extract/path_component.h"
#include "extract/write_entry.h"
#include "search/search_index.h"
#include "search/search_match.h"

namespace {

// Runs `write` into `destination`, made first where it is missing; what was made for it goes
// again, where the run left it empty, when the run fails.
template <class Write>
int into_destination(const std::string& destination, Write write)
{
    created_directories made = created_directories::make(destination);
    try {
        write();
    } catch (...) {
        made.remove_empty();
        throw;
    }
    made.keep();
    return 0;
}

std::unique_ptr<extract_progress> make_progress()
{
    // Scripts get nothing but errors; a person at a terminal sees the run move.
    if (::isatty(STDERR_FILENO))
        return std::make_unique<terminal_progress>(stderr);
    return std::make_unique<silent_progress>();
}

} // namespace

int run_extract(const Archive& archive, const std::vector<std::string>& arguments,
                const std::string& destination, unsigned jobs, existing_files existing)
{
    if (arguments.size() <= 1 && (arguments.empty() || !is_pattern(arguments[0])))
        return run_extract(archive, arguments.empty() ? std::string() : arguments[0],
                           destination, jobs, existing);

    // Everything is looked up before anything is written: a typing mistake in the last
    // argument leaves the disk as it was.
    std::vector<chosen_file> files;
    std::vector<std::pair<const void*, std::string>> directories;
    std::unique_ptr<search_index> index;
    const auto add_file = [&files](const void* item, std::string path) {
        for (const chosen_file& file : files)
            if (file.item == item)
                return;
        files.push_back({item, std::move(path)});
    };
    for (const std::string& argument : arguments) {
        if (is_pattern(argument)) {
            for_each_match(archive, index, argument, add_file);
            continue;
        }
        const found_item found = find_item(archive, argument);
        if (found.is_file) {
            require_file_content(archive, found.item, argument);
            add_file(found.item, normalized_path(argument));
        } else {
            directories.emplace_back(found.item, normalized_path(argument));
        }
    }
    std::string base = destination;
    if (base.back() != '/')
        base.push_back('/');
    return into_destination(destination, [&] {
        const std::unique_ptr<extract_progress> progress = make_progress();
        extract_files(archive, files, base, *progress, jobs, existing);
        // Several directories each keep their own name, so their trees do not merge into one.
        for (const auto& [item, path] : directories) {
            const std::wstring name =
                item ? safe_path_component(name_text(archive.name(item))) : std::wstring();
            extract_directory(archive, item, base, *progress, jobs, native_path_text(name),
                              existing);
        }
    });
}

int run_extract(const Archive& archive, const std::string& path, const std::string& destination,
                unsigned jobs, existing_files existing)
{
    const found_item found = find_item(archive, path);
    // Nothing is made for a file whose content cannot be read.
    if (found.is_file)
        require_file_content(archive, found.item, path);
    return into_destination(destination, [&] {
        const std::unique_ptr<extract_progress> progress = make_progress();
        if (!found.is_file) {
            extract_directory(archive, found.item, destination, *progress, jobs, std::string(),
                              existing);
            return;
        }
        // The output name is chosen for the user, like the window's proposal: from the same rule.
        const std::wstring name = safe_path_component(name_text(archive.name(found.item)));
        std::string directory = destination;
        if (directory.back() != '/')
            directory.push_back('/');
        const output_directory into = output_directory::open(directory);
        const std::optional<std::string> target =
            into ? name_for_new_file(into, native_path_text(name), existing)
                 : native_path_text(name);
        progress->status(name);
        if (!target) {
            progress->skipped(archive.property(found.item, file_property::size).value_or(0));
            return;
        }
        progress->written(write_entry_to_file(archive, found.item, directory + *target,
                                              normalized_path(path)));
    });
}
