// The files a content search reads, in archive order.
#include "search/content_targets.h"

#include <algorithm>

#include "archive/name_text.h"
#include "search/search_match.h"

content_selection select_content(const search_index& index,
                                 const std::vector<std::string>& patterns)
{
    content_selection selection;
    std::vector<std::uint32_t>& chosen = selection.positions;
    // With no patterns at all, each position from 0 up is chosen, and unmatched stays unset
    // because the loop below has nothing to run on.
    if (patterns.empty()) {
        chosen.resize(index.size());
        for (std::uint32_t i = 0; i < chosen.size(); ++i)
            chosen[i] = i;
    }
    for (const std::string& pattern : patterns) {
        const auto hits = search_files(index, search_query(name_text(pattern)));
        // An absent result counts the same as an empty one: the pattern adds nothing, and the
        // remaining patterns still run.
        if (!hits || hits->empty()) {
            if (!selection.unmatched)
                selection.unmatched = pattern;
            continue;
        }
        chosen.insert(chosen.end(), hits->begin(), hits->end());
    }
    // Hits were appended pattern by pattern, and unique drops only neighbouring duplicates, so the
    // sort must come first: 5, 9 then 2, 5 becomes 2, 5, 5, 9 and ends as 2, 5, 9.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    selection.targets.reserve(chosen.size());
    // Built only from the final list, so targets[k] and positions[k] name the same file.
    for (const std::uint32_t i : chosen)
        selection.targets.push_back({index.item(i), index.path(i)});
    return selection;
}
