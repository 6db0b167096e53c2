// Finding files by name in every archive of a merged view: each occurrence, with its archive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "merged/merged_archive.h"
#include "search/search_index.h"
#include "search/search_match.h"

// One occurrence of a file: which member, and its position in that member's index.
struct merged_hit {
    std::uint32_t archive;
    std::uint32_t position;
};

// The index of each member archive, searched one after the other. Built once and then only
// read, so any number of threads may search it at once. Holds the merged archive.
class merged_search_index {
public:
    // When `cancel` becomes true the build stops early and the index holds what was reached.
    explicit merged_search_index(std::shared_ptr<const MergedArchive> archive,
                                 const std::atomic<bool>* cancel = nullptr);

    const MergedArchive& archive() const { return *archive_; }
    std::size_t size() const; // every file of every member
    // Members indexed: all of them, unless the build was cancelled.
    std::uint32_t indexed_members() const { return static_cast<std::uint32_t>(indexes_.size()); }
    const search_index& member_index(std::uint32_t archive) const { return *indexes_[archive]; }

    // Entry point, directories and name joined with '/', as the member spells them, UTF-8.
    std::string path(const merged_hit& hit) const;
    // The archive's path relative to the folder.
    const std::string& from(const merged_hit& hit) const;
    // The hit's file as a handle of the merged archive (null when the merged hierarchy leaves
    // it out, as a damaged list). Merges the directories on the way.
    const void* handle(const merged_hit& hit) const;

private:
    std::shared_ptr<const MergedArchive> archive_;
    std::vector<std::unique_ptr<search_index>> indexes_;
};

// The occurrences that `query` matches, member by member in overriding order, each member's in
// its index order. Every few thousand files `generation` is compared with `mine`; when they
// differ the search is abandoned and nothing is returned.
std::optional<std::vector<merged_hit>>
search_merged(const merged_search_index& index, const search_query& query,
              const std::atomic<std::uint64_t>* generation = nullptr, std::uint64_t mine = 0);
