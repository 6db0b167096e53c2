// What a search text matches, and running a search over an index.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/glob_automaton.h"
#include "search/search_index.h"

// The rules: case is ignored; a text holding '*' (any run of characters) or '?' (one
// character) is a glob that must match the whole name, otherwise the text may appear anywhere
// in the name. A text holding '/' is matched against the file's whole archive path (entry point
// first) instead of its name; a glob then matches the whole path or any tail of it that starts
// after a '/', so "textures/*.dds" finds that folder wherever it lies.
// Matching reads the text once, in time linear in its length for a given query.
class search_query {
public:
    explicit search_query(std::wstring_view text);

    bool empty() const { return pattern_.empty(); }
    bool is_glob() const { return glob_; }
    bool matches_path() const { return path_; }
    const std::string& folded() const { return pattern_; }

    // `text` is a folded name, or a folded path when matches_path().
    bool matches(std::string_view text) const;
    // What reads a path piece by piece: the glob, or a plain text as "*text*"; null for a plain
    // text matched against names.
    const glob_automaton* automaton() const { return automaton_.get(); }

    // True when every file this query matches is also matched by `earlier`, so that it can
    // search the earlier results instead of the whole index: a plain text that extends an
    // earlier plain text and looks at the same part of the path.
    bool refines(const search_query& earlier) const;

private:
    std::string pattern_;
    bool glob_ = false;
    bool path_ = false;
    std::shared_ptr<const glob_automaton> automaton_;
};

// Whole-text glob match of folded UTF-8; '?' takes one character, not one byte.
bool glob_matches(std::string_view pattern, std::string_view text);

// Positions (in the index) of the files that `query` matches, in the index's order. With
// `within` (earlier results, in index order) only those are looked at. Every few thousand
// files, and every 64 KiB of a long name, `generation` is compared with `mine`; when they
// differ the search is abandoned and nothing is returned. An empty query matches nothing.
// A path is never put together: each directory's part is read once per search and each file
// continues from its directory, so a search costs time linear in the names the index holds.
std::optional<std::vector<std::uint32_t>>
search_files(const search_index& index, const search_query& query,
             const std::vector<std::uint32_t>* within = nullptr,
             const std::atomic<std::uint64_t>* generation = nullptr, std::uint64_t mine = 0);
