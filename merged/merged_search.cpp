// Searching a merged view through the members' own indexes.
#include "merged/merged_search.h"

// Builds one search index per member of a merged archive and answers a query by running it over
// those indexes in turn. A hit pairs a member's number with a position in that member's index, and
// its path, archive and merged handle are looked up from these two numbers. This works because
// indexes are appended in member order.
merged_search_index::merged_search_index(std::shared_ptr<const MergedArchive> archive,
                                         const std::atomic<bool>* cancel)
    : archive_(std::move(archive))
{
    for (std::size_t i = 0; i < archive_->member_count(); ++i) {
        // Stopping between members leaves the indexes of the first ones, so indexes_[i] still
        // belongs to member i.
        if (cancel && cancel->load(std::memory_order_relaxed))
            break;
        indexes_.push_back(std::make_unique<search_index>(*archive_->member(i).archive, cancel));
    }
}

std::size_t merged_search_index::size() const
{
    std::size_t total = 0;
    for (const auto& index : indexes_)
        total += index->size();
    return total;
}

std::string merged_search_index::path(const merged_hit& hit) const
{
    return indexes_[hit.archive]->path(hit.position);
}

const std::string& merged_search_index::from(const merged_hit& hit) const
{
    return archive_->member(hit.archive).relative_path;
}

const void* merged_search_index::handle(const merged_hit& hit) const
{
    const search_index& index = *indexes_[hit.archive];
    return archive_->find_member_file(hit.archive, index.directory_chain(hit.position),
                                      index.item(hit.position));
}

std::optional<std::vector<merged_hit>> search_merged(const merged_search_index& index,
                                                     const search_query& query,
                                                     const std::atomic<std::uint64_t>* generation,
                                                     std::uint64_t mine)
{
    std::vector<merged_hit> hits;
    for (std::uint32_t a = 0; a < index.indexed_members(); ++a) {
        const auto found = search_files(index.member_index(a), query, nullptr, generation, mine);
        // An abandoned search of one member also drops the hits of the members before it, so a
        // partial list never looks complete.
        if (!found)
            return std::nullopt;
        for (const std::uint32_t position : *found)
            hits.push_back({a, position});
    }
    return hits;
}
