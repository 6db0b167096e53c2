// A user's list of key names for the older game data tables, which store only the names' hashes.
// A text file in UTF-8, one entry a line: a name, hashed as the tables hash it, or "0x<hex>=name"
// for a name whose hash is known but not its spelling. Lines starting with '#' and blank lines
// are skipped; when two names share a hash the first one wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace formats {

class name_list {
public:
    static name_list parse(std::string_view text);

    // Adds `name` under its hash unless that hash has a name already.
    void add(std::string_view name);
    void add(std::uint32_t hash, std::string_view name);

    // The name of `hash`, or nullptr.
    const std::string* find(std::uint32_t hash) const;
    std::size_t size() const { return names_.size(); }

    // Lines that were neither a name nor a pair, as "line N: ..." texts.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::unordered_map<std::uint32_t, std::string> names_;
    std::vector<std::string> problems_;
};

} // namespace formats
