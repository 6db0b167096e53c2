// JSON of a game data tree through nlohmann's JSON with 32-bit floats, whose writer prints each
// float as the shortest decimal of that float (not of its widening to double).
#include "formats/game_data_json.h"

#include <cmath>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace formats {
namespace {

using json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

bool keys_repeat(const std::vector<game_data_entry>& children)
{
    std::unordered_set<std::string_view> seen;
    for (const game_data_entry& e : children)
        if (!seen.insert(e.name).second)
            return true;
    return false;
}

json to_json(const game_data_value& v)
{
    switch (v.type) {
    case value_type::float_value:
        if (std::isnan(v.number))
            return "nan";
        if (std::isinf(v.number))
            return v.number > 0 ? "inf" : "-inf";
        return v.number;
    case value_type::integer:
        return std::int64_t{v.integer};
    case value_type::boolean:
        return v.boolean;
    case value_type::string:
    case value_type::wide_string:
        return v.text;
    case value_type::no_data:
        return nullptr;
    case value_type::table:
        if (!keys_repeat(v.children)) {
            json object = json::object();
            for (const game_data_entry& e : v.children)
                object[e.name] = to_json(e.value);
            return object;
        }
        [[fallthrough]];
    case value_type::list: {
        json array = json::array();
        for (const game_data_entry& e : v.children) {
            json pair = json::object();
            pair[e.name] = to_json(e.value);
            array.push_back(std::move(pair));
        }
        return array;
    }
    }
    return nullptr;
}

} // namespace

std::string game_data_json(const game_data_value& root, int indent)
{
    // Text read from the table was made valid UTF-8 already; replace rather than throw anyway.
    return to_json(root).dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace formats
