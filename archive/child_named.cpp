/*
 * Finds a child in one linear pass over the names as shown, where an exact match returns at once
 * and a case-insensitive one is held until the end.
 */
#include "archive/child_named.h"

#include <string>

#include "archive/name_text.h"

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    // Bytes outside A to Z stay as they are, so accented letters must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

const void* child_named(const Archive& archive, const item_range& children, std::string_view name)
{
    const void* folded = nullptr;
    for (std::uint32_t i = 0; i < children.count; ++i) {
        const std::string shown = native_path_text(name_text(archive.name(children.at(i))));
        if (shown == name)
            return children.at(i);
        // The first inexact match is kept, yet the scan goes on: for "readme", a later "readme"
        // still beats "README".
        if (!folded && equal_ignoring_ascii_case(shown, name))
            folded = children.at(i);
    }
    return folded;
}
