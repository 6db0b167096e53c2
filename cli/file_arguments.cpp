// Patterns over an archive's files, and the destination made ready.
#include "cli/file_arguments.h"

#include <stdexcept>

#include "archive/name_text.h"
#include "extract/disk_output.h"
#include "search/search_index.h"
#include "search/search_match.h"

// Tells patterns from plain paths, runs patterns against a search index shared between calls, and
// creates the destination's missing directories.
bool is_pattern(const std::string& argument)
{
    return argument.find_first_of("*?") != std::string::npos;
}

void for_each_match(const Archive& archive, std::unique_ptr<search_index>& index,
                    const std::string& pattern,
                    const std::function<void(const void* item, const std::string& path)>& add)
{
    // The index belongs to the caller, who must pass the same archive each time.
    if (!index)
        index = std::make_unique<search_index>(archive);
    const auto hits = search_files(*index, search_query(name_text(pattern)));
    // Thrown before the first `add`, so a pattern without matches adds nothing.
    if (hits->empty())
        throw std::runtime_error("No file matches " + pattern);
    for (const std::uint32_t hit : *hits)
        add(index->item(hit), index->path(hit));
}

void ensure_directory(const std::string& destination)
{
    if (directory_exists(destination))
        return;
    for (const std::string& missing : missing_directories(destination))
        make_directory(missing);
}
