// The rule for archive names in paths: the run's check, safe names, proposals inside their base.
#include "extract/path_component.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

TEST(PathComponent, OnlyPlainNamesPass)
{
    for (const wchar_t* good : {L"a", L"readme.txt", L"...", L".hidden", L"a b", L"caf\u00e9"})
        EXPECT_TRUE(is_single_path_component(good));
    for (std::wstring bad : {std::wstring(), std::wstring(L"."), std::wstring(L".."),
                             std::wstring(L"a/b"), std::wstring(L"/"), std::wstring(L"a\\b"),
                             std::wstring(L"..\\x"), std::wstring(L"a\0b", 3)})
        EXPECT_FALSE(is_single_path_component(bad)) << bad.size();
}

// Unusable names get a placeholder that is one plain name and still shows what the name was.
TEST(PathComponent, SafeNamesAreSingleComponents)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"readme.txt", L"readme.txt"}, {L"...", L"..."},
        {L"", L"_"},                    {L".", L"_"},
        {L"..", L"__"},                 {L"../../.bashrc", L".._.._.bashrc"},
        {L"..\\.ssh", L".._.ssh"},     {L"/", L"_"},
        {std::wstring(L"a\0b", 3), L"a_b"}, {L"\\", L"_"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(safe_path_component(name), safe);
        EXPECT_TRUE(is_single_path_component(safe_path_component(name)));
    }
}

TEST(PathComponent, ArchivePathsBecomeRelativePathsOfSafeNames)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L""},
        {L"data\\art", L"data/art"},
        {L"data/art/", L"data/art"},
        {L"..\\.ssh", L"__/.ssh"},
        {L"\\..\\..\\etc\\", L"__/__/etc"},
        {L"a\\\\.\\b", L"a/_/b"},
        {L"/abs", L"abs"},
    };
    for (const auto& [archive_path, relative] : cases)
        EXPECT_EQ(safe_relative_path(archive_path), relative);
}

// The two ways an archive reached outside the documents directory: a directory stored as
// "..\.ssh" and a file whose stored name holds '/'. Proposals stay inside whatever the base.
TEST(PathComponent, ProposalsLieInsideTheirBase)
{
    struct Case {
        std::wstring directory;
        std::optional<std::wstring> file;
        std::wstring below_base;
    };
    const Case cases[] = {
        {L"", std::nullopt, L""},
        {L"data/art/", std::nullopt, L"data/art/"},
        {L"../.ssh/", std::nullopt, L"__/.ssh/"},
        {L"..\\.ssh", std::nullopt, L"__/.ssh/"},
        {L"dir/", L"../../.bashrc", L"dir/.._.._.bashrc"},
        {L"", L"..", L"__"},
        {L"", L"notes.txt", L"notes.txt"},
    };
    for (const std::wstring base : {L"/home/u/Documents/", L"/media/last choice/", L""}) {
        for (const Case& c : cases) {
            const std::wstring proposal = proposed_destination(
                base, c.directory, c.file ? std::optional<std::wstring_view>(*c.file) : std::nullopt);
            EXPECT_EQ(proposal, base + c.below_base);
            EXPECT_TRUE(lies_inside(base, proposal));
        }
    }
}

TEST(PathComponent, LiesInsideRefusesWhatCouldLeaveTheBase)
{
    const std::wstring base = L"/home/u/Documents/";
    for (const wchar_t* outside :
         {L"/home/u/Documents/../.ssh/", L"/home/u/Documents/a/../../x", L"/home/u/.bashrc",
          L"/home/u/Documents//etc", L"/home/u/Documents/./x", L"/home/u/Documentsx/a",
          L"/home/u/Documents/a//"})
        EXPECT_FALSE(lies_inside(base, outside)) << std::wstring(outside).size();
    EXPECT_FALSE(lies_inside(L"/no/trailing", L"/no/trailing/x"));
    EXPECT_FALSE(lies_inside(L"", L"/etc/passwd"));
}

} // namespace
