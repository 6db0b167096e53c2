// Stored names as text: the locale's conversion, the Windows-1252 fallback, UTF-8 paths, and
// the UTF-16LE archive names.
#include <gtest/gtest.h>

#include <clocale>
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

void expect_all(const Case* begin, const Case* end, const char* locale)
{
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(name_text(c->bytes), c->text) << c->label << " under " << locale;
}

TEST(NameText, UnderTheCLocale)
{
    LocaleScope scope("C");
    ASSERT_TRUE(scope.ok());
    const Case cases[] = {
        {"ascii", "data\\art", L"data\\art"},
        {"empty", "", L""},
        {"e acute", "caf\xE9", L"caf\u00E9"},
        {"euro", "\x80", L"\u20AC"},
        {"unassigned 0x81 keeps its code point", "\x81", L"\u0081"},
        {"y diaeresis 0x9F", "\x9F", L"\u0178"},
        {"0xFF", "\xFF", L"\u00FF"},
    };
    expect_all(std::begin(cases), std::end(cases), "C");
}

TEST(NameText, UnderAUtf8Locale)
{
    LocaleScope scope("C.UTF-8");
    if (!scope.ok())
        GTEST_SKIP() << "no C.UTF-8 locale on this system";
    const Case cases[] = {
        {"valid UTF-8", "caf\xC3\xA9", L"caf\u00E9"},
        {"three-byte UTF-8", "\xE2\x82\xAC", L"\u20AC"},
        {"invalid UTF-8 falls back", "caf\xE9", L"caf\u00E9"},
        {"truncated sequence falls back", "\xC3", L"\u00C3"},
        {"lone 0x80 falls back", "\x80", L"\u20AC"},
    };
    expect_all(std::begin(cases), std::end(cases), "C.UTF-8");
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
