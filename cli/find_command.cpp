// tarnwick-cli find: the archive paths of the files whose names match, in archive order; or one
// JSON document with each file's facts.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "archive/name_text.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "cli/file_facts.h"
#include "cli/json_output.h"
#include "cli/terminal_text.h"
#include "merged/merged_search.h"
#include "search/search_index.h"
#include "search/search_match.h"

int run_find(const Archive& archive, const std::string& pattern, bool json)
{
    const search_index index(archive);
    const auto hits = search_files(index, search_query(name_text(pattern)));
    if (json) {
        json_array_document document({{"pattern", pattern}}, "files");
        for (const std::uint32_t file : *hits)
            document.add(file_json(index.path(file), facts_of(archive, index.item(file)), false));
        document.finish();
    } else {
        for (const std::uint32_t file : *hits)
            print_out("%s\n", printable(index.path(file)).c_str());
    }
    // As grep does: scripts can tell "nothing matched" from a match.
    return hits->empty() ? 1 : 0;
}

int run_find(const std::shared_ptr<const MergedArchive>& archive, const std::string& pattern,
             bool json)
{
    const merged_search_index index(archive);
    const auto hits = search_merged(index, search_query(name_text(pattern)));
    if (json) {
        // Every occurrence, with the facts its own archive keeps.
        json_array_document document({{"pattern", pattern}}, "files");
        for (const merged_hit& hit : *hits) {
            const Archive& holder = *archive->member(hit.archive).archive;
            const void* record = index.member_index(hit.archive).item(hit.position);
            document.add(
                file_json(index.path(hit), facts_of_member(holder, record, index.from(hit)), true));
        }
        document.finish();
    } else {
        for (const merged_hit& hit : *hits)
            print_out("%s\t%s\n", printable(index.path(hit)).c_str(),
                        printable(index.from(hit)).c_str());
    }
    return hits->empty() ? 1 : 0;
}
