// The save chooser's filters and the default directory's trailing separator.
#include "extract/destination_choice.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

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
        // Patterns as the toolkit reads them: "*" for every file, and for a name without an
        // extension (where "*." would show nothing at all).
        WildcardCase{"/home/u/Documents/art/logo.Ucs", "UCS files (*.ucs)|*.ucs|All files (*.*)|*"},
        WildcardCase{"notes.TXT", "TXT files (*.txt)|*.txt|All files (*.*)|*"},
        WildcardCase{"/home/u/readme", " files (*.)|*|All files (*.*)|*"},
        WildcardCase{"/home/u/v1.2/readme", " files (*.)|*|All files (*.*)|*"},
        WildcardCase{"", " files (*.)|*|All files (*.*)|*"}));

TEST(TypedPaths, ALeadingTildeIsTheHomeDirectory)
{
    const wxString home = WithTrailingSeparator(wxGetHomeDir());
    EXPECT_EQ(ExpandHome("~"), wxGetHomeDir());
    EXPECT_EQ(ExpandHome("~/"), home);
    EXPECT_EQ(ExpandHome("~/out/a.txt"), home + "out/a.txt");
    for (const char* kept : {"", "/tmp/~/x", "~user/x", "~x", "rel/~/", "/abs"})
        EXPECT_EQ(ExpandHome(kept), kept);
}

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

namespace {

TEST(ChosenBase, IsWhereTheUserPutTheItemWithoutTheItemsOwnPath)
{
    struct Case {
        const char* destination;
        const char* name;
        bool isDirectory;
        const char* base;
    };
    const Case cases[] = {
        // The proposal kept, below another folder.
        {"/tmp/out/data/art/", "data/art/", true, "/tmp/out"},
        {"/tmp/out/data/art", "data/art/", true, "/tmp/out"},
        {"/tmp/out/data/text/readme.txt", "data/text/readme.txt", false, "/tmp/out"},
        {"/data/art/", "data/art/", true, "/"},
        // An entry point's contents go into the chosen folder itself.
        {"/tmp/out/", "", true, "/tmp/out"},
        // A folder of the user's own making: taken as it is.
        {"/tmp/elsewhere", "data/art/", true, "/tmp/elsewhere"},
        {"/tmp/xdata/art/", "data/art/", true, "/tmp/xdata/art"},
        {"/tmp/elsewhere/notes.txt", "data/text/readme.txt", false, "/tmp/elsewhere"},
        {"/tmp/readme.txt", "data/text/readme.txt", false, "/tmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenBaseDirectory(c.destination, c.name, c.isDirectory), c.base)
            << c.destination << " for " << c.name;
    }
}

TEST(ChosenBase, IsOfferedWhileItExists)
{
    const wxString documents = WithTrailingSeparator(wxStandardPaths::Get().GetDocumentsDir());
    wxString folder = wxFileName::CreateTempFileName("tarnwick-base");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));

    RememberExtractDirectory(folder + "/");
    EXPECT_EQ(RememberedExtractDirectory(), folder);
    EXPECT_EQ(DefaultExtractDirectory(), folder + "/");

    ASSERT_TRUE(wxRmdir(folder));
    EXPECT_EQ(DefaultExtractDirectory(), documents);
    RememberExtractDirectory(wxString());
    EXPECT_EQ(RememberedExtractDirectory(), "");
}

} // namespace
