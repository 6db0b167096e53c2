// Substring and glob matching over folded UTF-8 names.
#include "search/search_match.h"

#include <cstring>

namespace {

constexpr std::size_t cancel_check_interval = 4096;

bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One character of UTF-8 starting at `i`: its lead byte and any continuation bytes.
std::size_t next_character(std::string_view text, std::size_t i)
{
    ++i;
    while (i < text.size() && is_continuation(text[i]))
        ++i;
    return i;
}

bool contains(std::string_view text, std::string_view pattern)
{
    return ::memmem(text.data(), text.size(), pattern.data(), pattern.size()) != nullptr;
}

} // namespace

bool glob_matches(std::string_view pattern, std::string_view text)
{
    // Greedy with one backtrack point: the last '*' seen and where in the text it resumes.
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = ++p;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t = next_character(text, t);
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star;
            resume = next_character(text, resume);
            t = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

search_query::search_query(std::wstring_view text) : pattern_(folded_text(text))
{
    glob_ = pattern_.find_first_of("*?") != std::string::npos;
    path_ = pattern_.find('/') != std::string::npos;
}

bool search_query::matches(std::string_view text) const
{
    if (pattern_.empty())
        return false;
    if (!glob_)
        return contains(text, pattern_);
    if (glob_matches(pattern_, text))
        return true;
    if (path_)
        for (std::size_t slash = text.find('/'); slash != std::string_view::npos;
             slash = text.find('/', slash + 1))
            if (glob_matches(pattern_, text.substr(slash + 1)))
                return true;
    return false;
}

bool search_query::refines(const search_query& earlier) const
{
    return !earlier.empty() && !glob_ && !earlier.glob_ && path_ == earlier.path_ &&
           pattern_.starts_with(earlier.pattern_);
}

std::optional<std::vector<std::uint32_t>>
search_files(const search_index& index, const search_query& query,
             const std::vector<std::uint32_t>* within,
             const std::atomic<std::uint64_t>* generation, std::uint64_t mine)
{
    std::vector<std::uint32_t> hits;
    if (query.empty())
        return hits;
    const std::size_t count = within ? within->size() : index.size();
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (generation && i % cancel_check_interval == 0 &&
            generation->load(std::memory_order_relaxed) != mine)
            return std::nullopt;
        const std::uint32_t file = within ? (*within)[i] : static_cast<std::uint32_t>(i);
        bool hit;
        if (query.matches_path()) {
            index.folded_path(file, path);
            hit = query.matches(path);
        } else {
            hit = query.matches(index.folded_name(file));
        }
        if (hit)
            hits.push_back(file);
    }
    return hits;
}
