// Looking a name up among an item's children as the games look names up.
#pragma once

#include <string_view>

#include "archive/archive.h"

// The child of `children` whose shown name (as extraction writes it) is `name`, ignoring ASCII
// case; of two that differ only in case, the one spelt exactly as `name` wins. Null when none.
const void* child_named(const Archive& archive, const item_range& children, std::string_view name);
