// Stored 8-bit names as text: the locale's conversion, the Windows-1252 fallback, UTF-8 paths.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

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

} // namespace
