// The rule for archive names in paths: the run's check, safe names, proposals inside their base.
#include "extract/path_component.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
        EXPECT_EQ(safe_path_component(name, name_rules::posix), safe);
        EXPECT_TRUE(is_single_path_component(safe_path_component(name)));
    }
}

// What Windows cannot hold is replaced as a separator is: '_' in its place, so that the name
// is still recognisable, nothing else writes over it and nothing opens a device.
TEST(PathComponent, WindowsRulesReplaceWhatWindowsCannotHold)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        // Device names, in any case, with any extension or a space before it.
        {L"CON", L"_CON"},
        {L"con.txt", L"_con.txt"},
        {L"Aux.tar.gz", L"_Aux.tar.gz"},
        {L"NUL .txt", L"_NUL .txt"},
        {L"prn", L"_prn"},
        {L"COM1", L"_COM1"},
        {L"lpt9.log", L"_lpt9.log"},
        {L"COM0", L"_COM0"},
        {L"COM\u00B9", L"_COM\u00B9"},
        {L"lpt\u00B2.dat", L"_lpt\u00B2.dat"},
        {L"LPT\u00B3", L"_LPT\u00B3"},
        // Near misses are ordinary names.
        {L"CONSOLE", L"CONSOLE"},
        {L"COM10", L"COM10"},
        {L"COM", L"COM"},
        {L"xCON", L"xCON"},
        {L"a.con", L"a.con"},
        {L" con", L" con"},
        {L"COM\u2074", L"COM\u2074"},
        {L"\u0421ON", L"\u0421ON"}, // a Cyrillic Es, not a C
        // Characters Windows refuses, and control characters (':' would name a stream).
        {L"a:b", L"a_b"},
        {L"file.txt:stream", L"file.txt_stream"},
        {L"<>:\"|?*", L"_______"},
        {L"tab\there", L"tab_here"},
        {L"\x01\x1f", L"__"},
        {L"a\\b", L"a_b"},
        {L"../x", L".._x"},
        {std::wstring(L"a\0b", 3), L"a_b"},
        // Trailing dots and spaces, which Windows strips.
        {L"a.", L"a_"},
        {L"a ", L"a_"},
        {L"a. .", L"a___"},
        {L".", L"_"},
        {L"..", L"__"},
        {L"...", L"___"},
        {L"", L"_"},
        {L"CON.", L"CON_"},
        {L"con:", L"con_"},
        // Names Windows holds stay as they are.
        {L"readme.txt", L"readme.txt"},
        {L".hidden", L".hidden"},
        {L"a b.c", L"a b.c"},
        {L"caf\u00e9", L"caf\u00e9"},
        {L"x\x7f", L"x\x7f"},
    };
    for (const auto& [name, safe] : cases) {
        const std::wstring made = safe_path_component(name, name_rules::windows);
        EXPECT_EQ(made, safe) << name.size();
        EXPECT_TRUE(is_single_path_component(made));
        EXPECT_EQ(safe_path_component(made, name_rules::windows), made);
        // The other rules keep every name that is already a single path component.
        if (is_single_path_component(name)) {
            EXPECT_EQ(safe_path_component(name, name_rules::posix), name);
        }
    }
}

TEST(PathComponent, NameKeysFoldCaseOnlyUnderWindowsRules)
{
    EXPECT_EQ(name_key(L"Data.BIN", name_rules::windows), L"data.bin");
    EXPECT_EQ(name_key(L"\u00C9COLE", name_rules::windows), L"\u00E9cole");
    EXPECT_EQ(name_key(L"Data.BIN", name_rules::posix), L"Data.BIN");
}

// The names one directory's items get, from their archive names, in the order they come.
TEST(PathComponent, NamesOfOneDirectoryAreNumberedWhereTheyMeet)
{
    struct Case {
        name_rules rules;
        bool side_by_side; // every name another item (unique), or a directory's listing
        std::vector<std::wstring> names;
        std::vector<std::wstring> on_disk;
    };
    const std::vector<std::wstring> listing = {L"Data", L"data", L"DATA", L"data",
                                               L"a:b",  L"a_b",  L"CON",  L"_con"};
    const Case cases[] = {
        // A name listed again is the same item; one that only meets it on disk is numbered.
        {name_rules::windows, false, listing,
         {L"Data", L"data (2)", L"DATA (3)", L"data (2)", L"a_b", L"a_b (2)", L"_CON",
          L"_con (2)"}},
        // A case-sensitive system holds them all apart, as it always did.
        {name_rules::posix, false, listing, listing},
        // Side by side every file is another, whatever its name.
        {name_rules::windows, true, {L"x.dds", L"x.dds", L"X.DDS", L"x (2).dds"},
         {L"x.dds", L"x (2).dds", L"X (3).DDS", L"x (2) (2).dds"}},
        {name_rules::posix, true, {L"x.dds", L"x.dds", L"X.DDS", L"x (2).dds"},
         {L"x.dds", L"x (2).dds", L"X.DDS", L"x (2) (2).dds"}},
        // A number already taken by a name of its own is passed over.
        {name_rules::windows, false, {L"f (2)", L"f", L"F", L"F"},
         {L"f (2)", L"f", L"F (3)", L"F (3)"}},
    };
    for (const Case& c : cases) {
        names_on_disk names(c.rules);
        std::vector<std::wstring> on_disk;
        for (const std::wstring& name : c.names)
            on_disk.push_back(c.side_by_side ? names.unique(name) : names.in_directory(name));
        EXPECT_EQ(on_disk, c.on_disk);
    }
}

// Many names that all meet on disk (the case variants of one name and the names that become
// it once made safe) each get a number of their own, and cost no more than as many others.
TEST(PathComponent, ManyNamesThatMeetAreNumberedInOneRound)
{
    const std::wstring variants[] = {L"a.txt", L"A.txt", L"a.TXT", L"A.TXT"};
    const std::wstring unsafe[] = {L"a?", L"a:", L"a*", L"a|"};
    names_on_disk names(name_rules::windows);
    std::set<std::wstring> keys;
    constexpr int rounds = 20000;
    std::wstring last;
    for (int i = 0; i < rounds; ++i) {
        last = names.unique(variants[i % 4]);
        EXPECT_TRUE(keys.insert(name_key(last, name_rules::windows)).second);
        EXPECT_TRUE(keys.insert(name_key(names.unique(unsafe[i % 4]), name_rules::windows)).second);
    }
    EXPECT_EQ(name_key(last, name_rules::windows), L"a (20000).txt");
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
