// tarnwick-cli find: the archive paths of the files whose names match, in archive order.
#include <cstdio>

#include "archive/name_text.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "merged/merged_search.h"
#include "search/search_index.h"
#include "search/search_match.h"

int run_find(const Archive& archive, const std::string& pattern)
{
    const search_index index(archive);
    const auto hits = search_files(index, search_query(name_text(pattern)));
    for (const std::uint32_t file : *hits)
        print_out("%s\n", printable(index.path(file)).c_str());
    // As grep does: scripts can tell "nothing matched" from a match.
    return hits->empty() ? 1 : 0;
}

int run_find(const std::shared_ptr<const MergedArchive>& archive, const std::string& pattern)
{
    const merged_search_index index(archive);
    const auto hits = search_merged(index, search_query(name_text(pattern)));
    for (const merged_hit& hit : *hits)
        print_out("%s\t%s\n", printable(index.path(hit)).c_str(),
                    printable(index.from(hit)).c_str());
    return hits->empty() ? 1 : 0;
}
