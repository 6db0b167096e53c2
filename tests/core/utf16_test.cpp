// UTF-8 to UTF-16 and back: what Windows paths go through at every system call.
#include <gtest/gtest.h>

#include "io/utf16.h"

TEST(Utf16, RoundTripsEveryPlane)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"data/art.rgt", u"data/art.rgt"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80 x", u"\U0001F600 x"}, // a surrogate pair
        {"\xEF\xBF\xBF", u"\uFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } from_utf8[] = {
        {"a\x80z", u"a\uFFFDz"},                  // a lone continuation byte
        {"\xC3", u"\uFFFD"},                      // cut short at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/', never a separator
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const auto& c : from_utf8)
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16);

    const std::u16string lone_high{u'a', char16_t(0xD83D), u'b'};
    const std::u16string lone_low{char16_t(0xDE00)};
    EXPECT_EQ(utf8_from_utf16(lone_high), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf8_from_utf16(lone_low), "\xEF\xBF\xBD");
}
