// The first bytes of an entry's content, inflating no more of it than that.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace preview {

// At most `limit` bytes from the start of the file `item`. Throws std::runtime_error naming
// `item_path` for an item without readable content (not a file, encrypted, damaged stream, the
// archive changed on disk); returns what it has so far, maybe nothing, once `stop` is requested.
std::vector<unsigned char> read_entry_prefix(const Archive& archive, const void* item,
                                             std::uint32_t limit, const std::string& item_path,
                                             std::stop_token stop = {});

} // namespace preview
