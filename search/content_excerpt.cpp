// Cutting a matching line down to what a result row shows.
#include "search/content_excerpt.h"

#include <algorithm>

#include "archive/name_text.h"

namespace {

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

wchar_t shown_char(wchar_t c)
{
    if (c == L'\t')
        return L' ';
    if (c < 0x20)
        return static_cast<wchar_t>(0x2400 + c);
    if (c == 0x7F)
        return static_cast<wchar_t>(0x2421);
    // C1 controls, line and paragraph separators, and the embeddings, overrides and isolates
    // that would reorder the rest of the row.
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
        return static_cast<wchar_t>(0xFFFD);
    return c;
}

bool low_surrogate(wchar_t c)
{
    return sizeof(wchar_t) == 2 && c >= static_cast<wchar_t>(0xDC00) &&
           c <= static_cast<wchar_t>(0xDFFF);
}

// Where the query first matches in `text`, in its units; 0 when it cannot be told.
std::size_t match_position(const std::wstring& text, const content_query& query)
{
    std::wstring needle = name_text(query.text);
    if (needle.empty())
        return 0;
    std::size_t at = std::wstring::npos;
    if (!query.ignore_case) {
        at = text.find(needle);
    } else {
        // Simple case mapping maps each unit to one unit: positions stay where they were.
        std::wstring folded = text;
        for (wchar_t& c : folded)
            c = lower_case(c);
        for (wchar_t& c : needle)
            c = lower_case(c);
        at = folded.find(needle);
    }
    return at == std::wstring::npos ? 0 : at;
}

} // namespace

std::string content_excerpt(std::string_view line, const content_query& query)
{
    const std::wstring decoded = name_text(line);
    std::size_t begin = 0, end = decoded.size();
    while (begin < end && blank(decoded[begin]))
        ++begin;
    while (end > begin && blank(decoded[end - 1]))
        --end;
    std::wstring text = decoded.substr(begin, end - begin);

    bool cut_before = false, cut_after = false;
    if (text.size() > excerpt_length) {
        const std::size_t match = match_position(text, query);
        std::size_t from = match > excerpt_lead ? match - excerpt_lead : 0;
        from = std::min(from, text.size() - excerpt_length);
        std::size_t to = from + excerpt_length;
        // A character of two units is kept whole or left out.
        if (from > 0 && low_surrogate(text[from]))
            ++from;
        if (to < text.size() && low_surrogate(text[to]))
            --to;
        cut_before = from > 0;
        cut_after = to < text.size();
        text = text.substr(from, to - from);
    }
    std::string out;
    if (cut_before)
        out += "\xE2\x80\xA6";
    for (wchar_t& c : text)
        c = shown_char(c);
    out += native_path_text(text);
    if (cut_after)
        out += "\xE2\x80\xA6";
    return out;
}

std::string shown_text(std::string_view text)
{
    std::wstring wide = name_text(text);
    for (wchar_t& c : wide)
        c = shown_char(c);
    return native_path_text(wide);
}
