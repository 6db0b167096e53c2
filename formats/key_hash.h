// The 32-bit hash that the older game data tables store in place of their key names.
#pragma once

#include <cstdint>
#include <string_view>

namespace formats {

// The hash of a key name's bytes, without a terminator (lookup2 with an initial value of 0).
std::uint32_t older_key_hash(std::string_view name);

} // namespace formats
