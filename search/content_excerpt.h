// The part of a matching line that a list of results shows: around the match, of a bounded
// length, with nothing in it that could break or reorder the row it is drawn in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/content_scanner.h"

// Characters of a line a result row shows at most (and around the match, how many before it).
inline constexpr std::size_t excerpt_length = 240;
inline constexpr std::size_t excerpt_lead = 60;

// `line` is a matching line as the scanner reports it (UTF-8). Leading and trailing blanks are
// dropped; a longer line is cut to excerpt_length characters around the query's first match,
// with "…" where it was cut. Tabs become spaces, other control characters their visible
// pictures (U+2400 on), and characters that break or reorder a line of text U+FFFD.
std::string content_excerpt(std::string_view line, const content_query& query);

// `text` (UTF-8) with its characters replaced as in an excerpt, but neither trimmed nor cut: for
// paths and messages that name files of an archive.
std::string shown_text(std::string_view text);
