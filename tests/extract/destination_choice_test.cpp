// The save chooser's filters and the default directory's trailing separator.
#include "extract/destination_choice.h"

#include <gtest/gtest.h>

#include <wx/stdpaths.h>

namespace {

struct WildcardCase {
    const char* path;
    const char* wildcard;

    friend void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.path; }
};

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, OfferTheFilesOwnExtensionThenEveryFile)
{
    EXPECT_EQ(SaveFileWildcard(GetParam().path), wxString(GetParam().wildcard));
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, Wildcards,
    ::testing::Values(
        WildcardCase{"/home/u/Documents/art/logo.Ucs", "UCS files (*.ucs)|*.ucs|All files (*.*)|*.*"},
        WildcardCase{"notes.TXT", "TXT files (*.txt)|*.txt|All files (*.*)|*.*"},
        WildcardCase{"/home/u/readme", " files (*.)|*.|All files (*.*)|*.*"},
        WildcardCase{"/home/u/v1.2/readme", " files (*.)|*.|All files (*.*)|*.*"},
        WildcardCase{"", " files (*.)|*.|All files (*.*)|*.*"}));

TEST(DefaultDirectory, GetsExactlyOneTrailingSeparator)
{
    EXPECT_EQ(WithTrailingSeparator("/home/u/Documents"), "/home/u/Documents/");
    EXPECT_EQ(WithTrailingSeparator("/home/u/Documents/"), "/home/u/Documents/");
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

TEST(DefaultDirectory, IsTheDocumentsDirectoryKeptForTheRun)
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(DefaultExtractDirectory(), WithTrailingSeparator(documents));
    EXPECT_EQ(DefaultExtractDirectory().Last(), '/');
}

} // namespace
