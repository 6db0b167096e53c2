// tarnwick-cli extract: everything below a path, or one file, written under a destination.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/terminal_progress.h"
#include "extract/disk_output.h"
#include "extract/extract_directory.h"
#include "extract/path_component.h"
#include "extract/write_entry.h"

namespace {

void ensure_directory(const std::string& destination)
{
    if (directory_exists(destination))
        return;
    for (const std::string& missing : missing_directories(destination))
        make_directory(missing);
}

} // namespace

int run_extract(const Archive& archive, const std::string& path, const std::string& destination)
{
    const found_item found = find_item(archive, path);
    // Nothing is made for a file whose content cannot be read.
    if (found.is_file)
        require_file_content(archive, found.item, path);
    ensure_directory(destination);

    // Scripts get nothing but errors; a person at a terminal sees the run move.
    std::unique_ptr<extract_progress> progress;
    if (::isatty(STDERR_FILENO))
        progress = std::make_unique<terminal_progress>(stderr);
    else
        progress = std::make_unique<silent_progress>();

    if (found.is_file) {
        // The output name is chosen for the user, like the window's proposal: from the same rule.
        const std::wstring name = safe_path_component(name_text(archive.name(found.item)));
        std::string output = destination;
        if (output.back() != '/')
            output.push_back('/');
        output += native_path_text(name);
        progress->status(name);
        progress->written(write_entry_to_file(archive, found.item, output, normalized_path(path)));
        return 0;
    }
    extract_directory(archive, found.item, destination, *progress);
    return 0;
}
