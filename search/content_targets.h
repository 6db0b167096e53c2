// Choosing the files whose content a search reads: all of them, or those that name patterns
// select as Find selects them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/content_search.h"
#include "search/search_index.h"

struct content_selection {
    std::vector<std::uint32_t> positions; // in the index, in its order
    std::vector<content_target> targets;  // the same files, with their paths
    // The first pattern that selects no file; the others' files are chosen all the same.
    std::optional<std::string> unmatched;
};

// Every file of `index`, or those that any of `patterns` (UTF-8) selects, each once.
content_selection select_content(const search_index& index,
                                 const std::vector<std::string>& patterns);
