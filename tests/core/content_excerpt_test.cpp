// What a result row shows of a matching line: trimmed, cut around the match, and nothing in it
// that could break or reorder the row.
#include <gtest/gtest.h>

#include <string>

#include "archive/name_text.h"
#include "search/content_excerpt.h"

namespace {

// Checks the text drawn for a matching line, and for paths and messages. The excerpt checks run
// from tables: each row is passed to content_excerpt and its result compared with the text or the
// layout the row expects. Lengths and positions are measured after decoding with name_text,
// because an ellipsis takes three bytes in UTF-8 but is one character.
const std::string ellipsis = "\xE2\x80\xA6";

std::size_t characters(const std::string& utf8) { return name_text(utf8).size(); }

TEST(ContentExcerpt, ShortLinesAreTrimmedAndMadeSafeToDraw)
{
    // Several lines hold no "x", so a line without a match must still be shown. Literals such as
    // "a\x01" "b" are split because a hex escape takes in every hex digit after it.
    const struct {
        const char* what;
        std::string line;
        std::string shown;
    } cases[] = {
        {"blanks around the text go", "\t  local x = 1  \t", "local x = 1"},
        {"a tab inside becomes a space", "a\tb", "a b"},
        {"control characters show as their pictures", "a\x01" "b\x1B" "c\x7F",
         "a\xE2\x90\x81" "b\xE2\x90\x9B" "c\xE2\x90\xA1"},
        {"a carriage return left inside a line too", "one\rtwo", "one\xE2\x90\x8Dtwo"},
        {"C1 controls", "a\xC2\x85" "b", "a\xEF\xBF\xBD" "b"},
        {"a right-to-left override, which would reorder the row", "x\xE2\x80\xAEy",
         "x\xEF\xBF\xBDy"},
        {"an isolate", "x\xE2\x81\xA6y", "x\xEF\xBF\xBDy"},
        {"a line separator", "x\xE2\x80\xA8y", "x\xEF\xBF\xBDy"},
        {"other text stays as it is", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(content_excerpt(c.line, content_query{"x"}), c.shown) << c.what;
}

TEST(ContentExcerpt, ALongLineIsCutAroundItsFirstMatch)
{
    const std::string before(1000, 'a'), after(1000, 'b');
    const struct {
        const char* what;
        std::string line;
        content_query query;
        std::string starts, ends;
        // At the end of a line the window slides back to stay full: the match's 6 characters come
        // last, so excerpt_length - 6 characters and the ellipsis stand before it.
        std::size_t match_at; // characters before the match, the ellipsis included
    } cases[] = {
        {"in the middle", before + "needle" + after, {"needle"}, ellipsis + "aaa", "bbb" + ellipsis,
         1 + excerpt_lead},
        {"at the start", "needle" + after, {"needle"}, "needle", "bbb" + ellipsis, 0},
        {"at the end", before + "needle", {"needle"}, ellipsis + "aaa", "needle",
         1 + excerpt_length - 6},
        {"ignoring case", before + "NeEdLe" + after, {"needle", true}, ellipsis + "aaa",
         "bbb" + ellipsis, 1 + excerpt_lead},
        {"found after characters of several bytes",
         [] {
             // 500 characters but 1000 bytes: a lead counted in bytes would put the match at the
             // wrong place or split a character.
             std::string s;
             for (int i = 0; i < 500; ++i)
                 s += "\xC3\xA9";
             return s + "needle" + std::string(500, 'b');
         }(),
         {"needle"}, ellipsis + "\xC3\xA9", "bbb" + ellipsis, 1 + excerpt_lead},
    };
    for (const auto& c : cases) {
        const std::string shown = content_excerpt(c.line, c.query);
        EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << c.what << ": " << shown.substr(0, 20);
        EXPECT_TRUE(shown.ends_with(c.ends)) << c.what;
        // The marks come on top of excerpt_length: a line cut on both sides gives excerpt_length +
        // 2 characters.
        const std::size_t ellipses =
            (shown.starts_with(ellipsis) ? 1 : 0) + (shown.ends_with(ellipsis) ? 1 : 0);
        EXPECT_EQ(characters(shown), excerpt_length + ellipses) << c.what;
        // Valid UTF-8 throughout: read back as UTF-8, not as the 8-bit fallback.
        EXPECT_EQ(native_path_text(name_text(shown)), shown) << c.what;
        const std::wstring wide = name_text(shown);
        std::wstring found = wide;
        // The excerpt keeps the line's own case, "NeEdLe", so only the copy used for the lookup is
        // lowered.
        if (c.query.ignore_case)
            for (wchar_t& ch : found)
                ch = lower_case(ch);
        EXPECT_EQ(found.find(L"needle"), c.match_at) << c.what;
    }
}

TEST(ContentExcerpt, PathsAndMessagesKeepTheirLengthAndLoseTheirControls)
{
    const std::string long_path = std::string(600, 'd') + "/name\x07.txt";
    const std::string shown = shown_text(long_path);
    EXPECT_EQ(shown, std::string(600, 'd') + "/name\xE2\x90\x87.txt");
    // Nothing is trimmed here, unlike in an excerpt: the trailing tab turns into a space and
    // stays.
    EXPECT_EQ(shown_text("  padded\t"), "  padded ");
}

} // namespace
