// Substring and glob matching over folded UTF-8 names and paths.
#include "search/search_match.h"

#include <algorithm>
#include <cstring>

namespace {

// Folds a search text into a pattern and runs it over the index, by plain substring search when it
// has neither wildcard nor '/', otherwise through a glob automaton. Name searches test each file
// by itself. Path searches first work out one automaton state per directory, parents before
// children, then continue it with each file's name. Both poll overtaken_check and return nullopt
// once the generation has moved on, which a caller can tell from an empty list of hits.
constexpr std::size_t cancel_check_interval = 4096;
constexpr std::size_t cancel_check_bytes = 64 * 1024;

bool contains(std::string_view text, std::string_view pattern)
{
#ifdef _WIN32
    return text.find(pattern) != std::string_view::npos; // no memmem in the C library there
#else
    return ::memmem(text.data(), text.size(), pattern.data(), pattern.size()) != nullptr;
#endif
}

// Says whether a newer request has overtaken this one, looking every few thousand files and
// every 64 KiB of text, so that one long name cannot hold a search up.
class overtaken_check {
public:
    overtaken_check(const std::atomic<std::uint64_t>* generation, std::uint64_t mine)
        : generation_(generation), mine_(mine)
    {
    }
    bool after_file()
    {
        // The count is read before it is raised, so the very first call already looks and an
        // overtaken request ends at once; the next looks come at items 4096, 8192 and so on.
        // Directories count here too in a path search.
        return files_++ % cancel_check_interval == 0 && overtaken();
    }
    bool overtaken() const
    {
        // Without a generation pointer the search cannot be overtaken. Relaxed order is enough, as
        // only the number itself is compared.
        return generation_ && generation_->load(std::memory_order_relaxed) != mine_;
    }

    // Feeds `text` in pieces that end on character boundaries, looking in between; false when
    // overtaken.
    bool feed(const glob_automaton& automaton, std::uint64_t* state, std::string_view text)
    {
        while (text.size() > cancel_check_bytes) {
            // The cut moves forward past continuation bytes, since the automaton would take a
            // split character for two and '?' would miscount. A three-byte character starting at
            // byte 65535 moves the cut from 65536 to 65538.
            std::size_t cut = cancel_check_bytes;
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                ++cut;
            automaton.feed(state, text.substr(0, cut));
            text.remove_prefix(cut);
            if (overtaken())
                return false;
        }
        automaton.feed(state, text);
        return true;
    }

private:
    const std::atomic<std::uint64_t>* generation_;
    std::uint64_t mine_;
    std::size_t files_ = 0;
};

bool automaton_matches(const glob_automaton& automaton, std::string_view text)
{
    std::vector<std::uint64_t> state(automaton.words());
    automaton.start(state.data());
    automaton.feed(state.data(), text);
    return automaton.accepts(state.data());
}

} // namespace

bool glob_matches(std::string_view pattern, std::string_view text)
{
    return automaton_matches(glob_automaton(pattern, false), text);
}

search_query::search_query(std::wstring_view text) : pattern_(folded_text(text))
{
    glob_ = pattern_.find_first_of("*?") != std::string::npos;
    path_ = pattern_.find('/') != std::string::npos;
    // A glob with '/' may begin again after each slash. A plain path text such as "a/b" becomes
    // "*a/b*", whose leading star already lets it begin anywhere. Plain name text gets no
    // automaton.
    if (glob_)
        automaton_ = std::make_shared<glob_automaton>(pattern_, path_);
    else if (path_)
        automaton_ = std::make_shared<glob_automaton>('*' + pattern_ + '*', false);
}

bool search_query::matches(std::string_view text) const
{
    // An empty pattern would be found in every text, so it is turned away first.
    if (pattern_.empty())
        return false;
    if (!glob_)
        return contains(text, pattern_);
    return automaton_matches(*automaton_, text);
}

bool search_query::refines(const search_query& earlier) const
{
    // "text" refines "tex", as whatever contains the longer contains the shorter. Globs do not
    // narrow this way: "*.dds" matches names that "*.d" missed. Nor may the part looked at change:
    // "a/b" can match a file whose own name has no "a".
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
    overtaken_check check(generation, mine);
    const std::size_t count = within ? within->size() : index.size();
    std::string scratch;

    if (!query.matches_path()) {
        const glob_automaton* automaton = query.automaton();
        std::vector<std::uint64_t> state(automaton ? automaton->words() : 0);
        for (std::size_t i = 0; i < count; ++i) {
            if (check.after_file())
                return std::nullopt;
            const std::uint32_t file = within ? (*within)[i] : static_cast<std::uint32_t>(i);
            const std::string_view name = index.folded_name(file, scratch);
            if (automaton) {
                // A long name is read in pieces, looking for a newer request in between.
                automaton->start(state.data());
                if (!check.feed(*automaton, state.data(), name))
                    return std::nullopt;
                if (automaton->accepts(state.data()))
                    hits.push_back(file);
            } else if (contains(name, query.folded())) {
                hits.push_back(file);
            }
        }
        return hits;
    }

    // Each directory's state continues its parent's (parents come first in the index), and
    // each file continues its directory's.
    const glob_automaton& automaton = *query.automaton();
    const std::size_t words = automaton.words();
    // One flat array, words entries per directory, so directory d begins at d * words.
    std::vector<std::uint64_t> states(index.directory_count() * words);
    for (std::uint32_t d = 0; d < index.directory_count(); ++d) {
        if (check.after_file())
            return std::nullopt;
        std::uint64_t* state = &states[d * words];
        const std::uint32_t parent = index.directory_at(d).parent;
        if (parent == search_index::no_directory) {
            automaton.start(state);
        } else {
            // The index adds a directory only after its parent, so the parent's state is already
            // complete here. It is copied because its other children continue from it too.
            std::copy_n(&states[parent * words], words, state);
            automaton.feed(state, "/");
        }
        if (!check.feed(automaton, state, index.folded_directory_name(d, scratch)))
            return std::nullopt;
    }
    std::vector<std::uint64_t> state(words);
    for (std::size_t i = 0; i < count; ++i) {
        if (check.after_file())
            return std::nullopt;
        const std::uint32_t file = within ? (*within)[i] : static_cast<std::uint32_t>(i);
        // Work on a copy, as the directory's other files need its state unchanged.
        std::copy_n(&states[index.directory_of(file) * words], words, state.data());
        automaton.feed(state.data(), "/");
        if (!check.feed(automaton, state.data(), index.folded_name(file, scratch)))
            return std::nullopt;
        // Acceptance is asked only at the end of the whole path. A plain text found in the
        // directory part still counts, because its trailing star keeps the accepting bit set
        // through the file name.
        if (automaton.accepts(state.data()))
            hits.push_back(file);
    }
    return hits;
}
