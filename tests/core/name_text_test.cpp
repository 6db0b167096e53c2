// Stored names as text: strict UTF-8, the Windows-1252 fallback, UTF-8 paths, and the UTF-16LE
// archive names.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/name_text.h"

namespace {

// Sets LC_ALL for one test and puts the previous locale back afterwards.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        previous_ = previous ? previous : "C";
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

struct Case {
    const char* label;
    std::string bytes;
    std::wstring text;
};

// The same answers in every locale: the names never pass through the locale's conversion.
TEST(NameText, ReadTheSameInEveryLocale)
{
    const Case cases[] = {
        {"ascii", "data\\art", L"data\\art"},
        {"empty", "", L""},
        {"valid UTF-8", "caf\xC3\xA9 \xC3\xBC.txt", L"caf\u00E9 \u00FC.txt"},
        {"three-byte UTF-8", "\xE2\x82\xAC", L"\u20AC"},
        {"four-byte UTF-8, the last code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"Windows-1252 e acute", "caf\xE9", L"caf\u00E9"},
        {"euro", "\x80", L"\u20AC"},
        {"unassigned 0x81 keeps its code point", "\x81", L"\u0081"},
        {"y diaeresis 0x9F", "\x9F", L"\u0178"},
        {"0xFF", "\xFF", L"\u00FF"},
        {"truncated sequence: the whole name falls back", "ok\xC3", L"ok\u00C3"},
        {"one bad byte makes all of it Windows-1252", "\xC3\xA9\xE9", L"\u00C3\u00A9\u00E9"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\u00F4\u0090\u20AC\u20AC"},
        {"overlong slash", "\xC0\xAF", L"\u00C0\u00AF"},
        {"overlong three-byte", "\xE0\x80\xAF", L"\u00E0\u20AC\u00AF"},
        {"encoded surrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u20AC"},
    };
    for (const char* locale : {"C", "C.UTF-8"}) {
        LocaleScope scope(locale);
        if (!scope.ok())
            continue;
        for (const Case& c : cases)
            EXPECT_EQ(name_text(c.bytes), c.text) << c.label << " under " << locale;
    }
}

// Two different stored names never read as one within either reading, and the text is always
// valid Unicode, so its UTF-8 form on disk is as distinct as the text. (A Windows-1252 name
// and its own UTF-8 form read alike by design.)
TEST(NameText, DistinctBytesGiveDistinctNames)
{
    LocaleScope scope("C.UTF-8");
    std::set<std::string> names = {
        "\xF4\x90\x80\x80", "\xF4\x90\x80\x81", "\xF7\xBF\xBF\xBF", "\xEF\xBF\xBD",
        "\xED\xA0\x80",     "\xED\xBF\xBF",     "\xC0\x80",         "\xC1\xBF",
        "\xE0\x80\x80",     "\xF0\x80\x80\x80", "\xF8\x88\x80\x80\x80",
        "\x81",             "\x8D",             "\x8F",             "\x90",
        "\x9D",             "\xC2\x81",         "\xC2\x8D",         "\xFE\xFF",
    };
    // Every single byte and every pair of bytes: both readings and their borders.
    for (int a = 1; a < 256; ++a) {
        names.insert(std::string(1, static_cast<char>(a)));
        for (int b = 1; b < 256; ++b)
            names.insert({static_cast<char>(a), static_cast<char>(b)});
    }
    std::map<std::string, std::string> seen; // UTF-8 text -> the bytes that gave it
    for (const std::string& bytes : names) {
        const std::wstring text = name_text(bytes);
        const std::string utf8 = native_path_text(text);
        const bool replacement_stored = bytes == "\xEF\xBF\xBD";
        for (const wchar_t c : text)
            EXPECT_FALSE(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ||
                         (c == 0xFFFD && !replacement_stored))
                << "not a character of its own in the name of " << testing::PrintToString(bytes);
        const auto [where, fresh] = seen.emplace(utf8, bytes);
        // A pair that is valid UTF-8 for one character may equal the Windows-1252 reading of
        // one byte: that is the same name in two encodings, not two names made one.
        const bool same_name_two_encodings =
            where->second.size() != bytes.size() &&
            (where->second.size() == 1 || bytes.size() == 1);
        EXPECT_TRUE(fresh || same_name_two_encodings)
            << testing::PrintToString(bytes) << " and " << testing::PrintToString(where->second);
    }
}

// Case is folded by Unicode's rules whatever the process's locale, which in both programs is C.
TEST(NameText, LowerCaseIsTheSameInEveryLocale)
{
    for (const char* locale : {"C", "C.UTF-8"}) {
        LocaleScope scope(locale);
        if (!scope.ok())
            continue;
        const std::pair<wchar_t, wchar_t> cases[] = {
            {L'A', L'a'},           {L'z', L'z'},           {L'\u00C9', L'\u00E9'},
            {L'\u0178', L'\u00FF'}, {L'\u0416', L'\u0436'}, {L'\u03A3', L'\u03C3'},
            {L'1', L'1'},           {L'\u00DF', L'\u00DF'},
        };
        for (const auto& [upper, lower] : cases)
            EXPECT_EQ(lower_case(upper), lower) << static_cast<unsigned>(upper) << " under " << locale;
    }
}

TEST(NameText, DiskPathsAreUtf8)
{
    EXPECT_EQ(native_path_text(L"caf\u00E9"), "caf\xC3\xA9");
    EXPECT_EQ(native_path_text(L"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(native_path_text(L"plain/path"), "plain/path");
    EXPECT_EQ(native_path_text(L""), "");
}

TEST(NameText, RangeOverloadStopsAtTheRangeEnd)
{
    LocaleScope scope("C");
    const char stored[] = "name\0hidden";
    EXPECT_EQ(name_text(range<const char*>{stored, stored + 4}), L"name");
}

// Little-endian bytes of these code units.
std::vector<unsigned char> utf16le(std::u16string_view units)
{
    std::vector<unsigned char> bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
}

TEST(Utf16leText, DecodesToUtf8UpToTheFirstNul)
{
    struct Utf16Case {
        const char* label;
        std::vector<unsigned char> bytes;
        std::string text;
    };
    std::vector<unsigned char> odd = utf16le(u"ab");
    odd.push_back('c');
    const Utf16Case cases[] = {
        {"empty", {}, ""},
        {"NUL first", utf16le(std::u16string_view(u"\0ab", 3)), ""},
        {"ends at the first NUL", utf16le(std::u16string_view(u"ab\0cd", 5)), "ab"},
        {"no NUL: every unit", utf16le(u"abc"), "abc"},
        {"two and three UTF-8 bytes", utf16le(u"\u00e9\u20ac"), "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", utf16le(u"\U0001D11E"), "\xF0\x9D\x84\x9E"},
        {"lone low surrogate", utf16le(std::u16string_view(u"a\xDC00" "b", 3)),
         "a\xEF\xBF\xBD" "b"},
        {"high surrogate before a letter",
         utf16le(std::u16string_view(u"\xD834" "b", 2)), "\xEF\xBF\xBD" "b"},
        {"high surrogate last", utf16le(std::u16string_view(u"a\xD834", 2)), "a\xEF\xBF\xBD"},
        {"two high surrogates then a pair",
         utf16le(std::u16string_view(u"\xD834\xD834\xDD1E", 3)),
         "\xEF\xBF\xBD\xF0\x9D\x84\x9E"},
        {"odd last byte", odd, "ab\xEF\xBF\xBD"},
    };
    for (const Utf16Case& c : cases)
        EXPECT_EQ(utf16le_text({c.bytes.data(), c.bytes.data() + c.bytes.size()}), c.text)
            << c.label;
}

} // namespace
