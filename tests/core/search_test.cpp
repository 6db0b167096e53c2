// Finding files by name across a whole archive: the index, the matching rules, refining and
// cancelling, and writing found files side by side.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/name_text.h"
#include "core_test_util.h"
#include "extract/extract_files.h"
#include "search/search_index.h"
#include "search/search_match.h"

namespace {

using namespace core_test;
using sga_test::DirSpec;
using sga_test::FileSpec;

// Builds a file spec from a name and text content. The one-byte default serves tests that look at
// names and not at content.
FileSpec named(const std::string& name, const std::string& content = "x")
{
    return FileSpec{.name = name, .content = sga_test::byte_buffer(content.begin(), content.end())};
}

// Two entry points; "caf\xE9.txt" holds a byte that decodes (as Windows-1252) to a character
// of two bytes in UTF-8.
sga_test::ArchiveSpec two_entry_points()
{
    // Directories are filled from the innermost outwards, because putting one into its parent's
    // list copies it; files added to art after that would be missing from the archive.
    DirSpec art{.name = "art"};
    art.files = {named("Red.TXT", "red"), named("blue.dds", "blue")};
    DirSpec text{.name = "text"};
    text.files = {named("story.txt", "story"), named("caf\xE9.txt", "cafe")};
    DirSpec data{.name = "data"};
    data.dirs = {art, text};
    DirSpec main_root;
    main_root.files = {named("readme.txt", "main readme")};
    main_root.dirs = {data};
    DirSpec extra_root;
    // The second readme.txt gives searches a hit in both entry points and gives extraction two
    // files with the same name.
    extra_root.files = {named("readme.txt", "extra readme"), named("data.bin", "bin")};

    sga_test::ArchiveSpec recipe;
    // The order Main, Extra fixes the order of the paths the tests expect.
    recipe.entry_points = {{"Main", main_root}, {"Extra", extra_root}};
    return recipe;
}

// Turns hits, which are positions in the index, into paths and keeps their order, so that the
// tests also check the order of results.
std::vector<std::string> paths(const search_index& index, const std::vector<std::uint32_t>& hits)
{
    std::vector<std::string> out;
    for (const std::uint32_t hit : hits)
        out.push_back(index.path(hit));
    return out;
}

// Runs a full search for UTF-8 text, converted by name_text to the wide text a query takes. The
// result is dereferenced unchecked, which relies on a search without a generation counter running
// to its end.
std::vector<std::string> found(const search_index& index, const std::string& text)
{
    return paths(index, *search_files(index, search_query(name_text(text))));
}

// Gives each test its own archive and index. The archive must stay declared before the index:
// members are initialised in declaration order, and the index is built from *archive.
class Search : public testing::Test {
protected:
    std::shared_ptr<Archive> archive = open_built(sga_test::build_archive(two_entry_points()));
    search_index index{*archive};
};

TEST_F(Search, IndexHoldsEveryFileInListingOrderWithItsPath)
{
    // Listing positions 0 to size - 1 as hits reads out the whole index in its own order. A
    // directory's files come before those of its subdirectories, so Main/readme.txt precedes
    // everything under data.
    std::vector<std::uint32_t> all(index.size());
    for (std::uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    EXPECT_EQ(paths(index, all),
              (std::vector<std::string>{"Main/readme.txt", "Main/data/art/Red.TXT",
                                        "Main/data/art/blue.dds", "Main/data/text/story.txt",
                                        "Main/data/text/caf\xC3\xA9.txt", "Extra/readme.txt",
                                        "Extra/data.bin"}));
    const void* story = find_file(*archive, find_directory(*archive, nullptr, {"Main", "data", "text"}),
                                  "story.txt");
    // find goes from an item to its position, and item goes back again; the assertion on 3 guards
    // the two lookups that use the position.
    const std::size_t at = index.find(story);
    ASSERT_EQ(at, 3u);
    EXPECT_EQ(index.item(at), story);
    // The chain runs from the entry point inwards and ends with the directory that holds the file;
    // the file itself is not part of it.
    EXPECT_EQ(index.directory_chain(at),
              (std::vector<const void*>{find_directory(*archive, nullptr, {"Main"}),
                                        find_directory(*archive, nullptr, {"Main", "data"}),
                                        find_directory(*archive, nullptr, {"Main", "data", "text"})}));
}

TEST_F(Search, MatchingRules)
{
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        // Substring of the name, case ignored, every entry point.
        {"readme", {"Main/readme.txt", "Extra/readme.txt"}},
        {"RED", {"Main/data/art/Red.TXT"}},
        {"e.t", {"Main/readme.txt", "Extra/readme.txt"}},
        // Directory names are not file names.
        {"art", {}},
        {"zzz", {}},
        {"", {}},
        // A glob matches the whole name.
        {"*.txt",
         {"Main/readme.txt", "Main/data/art/Red.TXT", "Main/data/text/story.txt",
          "Main/data/text/caf\xC3\xA9.txt", "Extra/readme.txt"}},
        {"r*.txt", {"Main/readme.txt", "Main/data/art/Red.TXT", "Extra/readme.txt"}},
        {"*.tx", {}},
        {"blue.dd?", {"Main/data/art/blue.dds"}},
        // '?' is one character, even where UTF-8 spends two bytes on it.
        {"caf?.txt", {"Main/data/text/caf\xC3\xA9.txt"}},
        {"caf??.txt", {}},
        // With '/' the whole path counts: substring anywhere, a glob from any component on.
        {"art/", {"Main/data/art/Red.TXT", "Main/data/art/blue.dds"}},
        {"extra/", {"Extra/readme.txt", "Extra/data.bin"}},
        {"text/*.txt", {"Main/data/text/story.txt", "Main/data/text/caf\xC3\xA9.txt"}},
        {"main/*.dds", {"Main/data/art/blue.dds"}},
        {"ata/*.txt", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(index, c.text), c.expected) << "text: " << c.text;
}

TEST(GlobMatch, BacktracksAndAnchors)
{
    EXPECT_TRUE(glob_matches("a*b*c", "axxbyyc"));
    // Stopping at the first 'c' would leave "bc" unmatched; the '*' has to be stretched to "bcb"
    // so that the last 'c' ends the text.
    EXPECT_TRUE(glob_matches("a*c", "abcbc"));
    EXPECT_FALSE(glob_matches("a*c", "abcb"));
    EXPECT_TRUE(glob_matches("*", ""));
    EXPECT_FALSE(glob_matches("?", ""));
    // Both stars match nothing and leave the one character to '?'.
    EXPECT_TRUE(glob_matches("**?", "x"));
}

// The rules written the slow way: backtracking over characters, and a path glob tried on the
// whole path and on every tail after a '/'.
bool reference_glob(std::string_view pattern, std::string_view text)
{
    // A used-up pattern matches only used-up text, which anchors the match at the end.
    if (pattern.empty())
        return text.empty();
    // Gives the start of the next character by skipping UTF-8 continuation bytes, those of the
    // form 10xxxxxx. For "\xC3\xA9", next(0) is 2. It expects i to be inside the text.
    const auto next = [&](std::size_t i) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    };
    // Tries the rest of the pattern on each tail that starts at a character, the empty tail
    // included. The end is tested after the attempt, since "*" must match "" and next must not be
    // called at the end of the text.
    if (pattern[0] == '*') {
        for (std::size_t i = 0;; i = next(i)) {
            if (reference_glob(pattern.substr(1), text.substr(i)))
                return true;
            if (i >= text.size())
                return false;
        }
    }
    // Has to follow the '*' branch, which accepts empty text, and precede the lines below, which
    // read the first character.
    if (text.empty())
        return false;
    if (pattern[0] == '?')
        return reference_glob(pattern.substr(1), text.substr(next(0)));
    // Literals are compared byte by byte; a two-byte character in the pattern simply takes two
    // such steps.
    return pattern[0] == text[0] && reference_glob(pattern.substr(1), text.substr(1));
}

TEST(GlobMatch, AgreesWithBacktrackingOnRandomPatternsAndPaths)
{
    // The first four pieces are literals and the last two wildcards; text is drawn with random(4),
    // so it never contains a wildcard. Both lists must keep the same order, because one index
    // picks the UTF-8 piece and its wide twin.
    const std::vector<std::string> pieces{"a", "b", "/", "\xC3\xA9", "*", "?"};
    const std::wstring wide_pieces[] = {L"a", L"b", L"/", L"\u00e9", L"*", L"?"};
    // A fixed seed gives the same patterns in each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto random = [&](std::size_t below) {
        // The multiplication wraps in 32 bits on purpose. The low bits of such a generator repeat
        // after short periods, so the result is taken from the bits above the lowest eight.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    // Patterns have at most 5 pieces and texts at most 8, which keeps the exponential reference
    // matcher quick.
    for (int round = 0; round < 4000; ++round) {
        std::string pattern, text;
        std::wstring typed;
        for (std::size_t i = random(6); i > 0; --i) {
            const std::size_t piece = random(pieces.size());
            pattern += pieces[piece];
            typed += wide_pieces[piece];
        }
        for (std::size_t i = random(9); i > 0; --i)
            text += pieces[random(4)];
        EXPECT_EQ(glob_matches(pattern, text), reference_glob(pattern, text))
            << pattern << " on " << text;

        // The direct glob comparison covers every round; the path rule below applies only when the
        // pattern holds both a wildcard and a '/'.
        const search_query query{typed};
        if (!query.is_glob() || !query.matches_path())
            continue;
        bool tail = reference_glob(pattern, text);
        for (std::size_t slash = text.find('/'); slash != std::string::npos && !tail;
             slash = text.find('/', slash + 1))
            tail = reference_glob(pattern, text.substr(slash + 1));
        EXPECT_EQ(query.matches(text), tail) << pattern << " on the path " << text;
    }
}

TEST_F(Search, RefiningEarlierResultsFindsWhatAFullSearchFinds)
{
    // a.refines(b) says that the hits of a can be looked for among the hits of b alone. Every name
    // containing "rea" also contains "re", but not the other way round.
    EXPECT_TRUE(search_query(L"rea").refines(search_query(L"re")));
    EXPECT_FALSE(search_query(L"re").refines(search_query(L"rea")));
    // Empty text finds nothing, so narrowing from its results would leave "re" without hits.
    EXPECT_FALSE(search_query(L"re").refines(search_query(L"")));
    // A glob is anchored, and '/' changes what is looked at: neither narrows.
    EXPECT_FALSE(search_query(L"r?").refines(search_query(L"r")));
    // "r?" matches names of two characters and "r?x" names of three, so the earlier hits would
    // hold none of the wanted ones.
    EXPECT_FALSE(search_query(L"r?x").refines(search_query(L"r?")));
    // "a" looks at file names and "a/" at whole paths: blue.dds in the directory data/art is a hit
    // for "art/" but not for "art".
    EXPECT_FALSE(search_query(L"a/").refines(search_query(L"a")));

    // Typing "readme.txt" letter by letter, each step from the previous results where allowed.
    const std::string typed = "readme.txt";
    // Empty before the first letter, so the first step is a full search.
    std::optional<search_query> last;
    std::vector<std::uint32_t> hits;
    for (std::size_t n = 1; n <= typed.size(); ++n) {
        const search_query query(name_text(typed.substr(0, n)));
        const bool narrow = last && query.refines(*last);
        // The search reads the earlier hits through the pointer and has returned its own list
        // before the assignment replaces them.
        hits = *search_files(index, query, narrow ? &hits : nullptr);
        EXPECT_EQ(hits, *search_files(index, query)) << typed.substr(0, n);
        last = query;
    }
    // Checks the last result against known paths, as two searches that are wrong in the same way
    // would agree above.
    EXPECT_EQ(paths(index, hits), (std::vector<std::string>{"Main/readme.txt", "Extra/readme.txt"}));
}

TEST_F(Search, AnOvertakenSearchReturnsNothing)
{
    std::atomic<std::uint64_t> generation{2};
    // The counter already stands at 2, so request 1 is out of date and gets no value at all, which
    // differs from a search that ran and found no files. Request 2 matches the counter and is
    // answered.
    EXPECT_FALSE(search_files(index, search_query(L"e"), nullptr, &generation, 1).has_value());
    EXPECT_TRUE(search_files(index, search_query(L"e"), nullptr, &generation, 2).has_value());
}

TEST(SearchIndex, DirectoryStandingForItsParentIsNotEnteredAgain)
{
    // Directory 1 lists the same ranges as the root (directory 0): itself and top.txt.
    DirSpec sub{.name = "sub",
                .files = {named("inner.txt")},
                .first_directory = 1,
                .end_directory = 2,
                .first_file = 0,
                .end_file = 1};
    DirSpec root{.files = {named("top.txt")}, .dirs = {sub}};
    sga_test::ArchiveSpec recipe;
    recipe.entry_points = {{"Main", root}};
    auto archive = open_built(sga_test::build_archive(recipe));
    const search_index index(*archive);
    // Entering sub would add top.txt again as Main/sub/top.txt and then meet sub once more,
    // without end. inner.txt is missing because sub's file range, 0 up to but not including 1,
    // covers top.txt alone.
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.path(0), "Main/top.txt");
}

TEST(SearchIndex, ACancelledBuildStopsEarly)
{
    DirSpec root;
    for (int i = 0; i < 10000; ++i)
        root.files.push_back(named("f" + std::to_string(i)));
    sga_test::ArchiveSpec recipe;
    recipe.entry_points = {{"Main", root}};
    auto archive = open_built(sga_test::build_archive(recipe));
    // The full build comes first, to show that the smaller count below is due to the flag.
    EXPECT_EQ(search_index(*archive).size(), 10000u);
    // The flag is set before the build begins, so the outcome does not depend on timing. The check
    // asks only for fewer files than the whole, leaving open how often the build looks at the
    // flag.
    const std::atomic<bool> cancel{true};
    EXPECT_LT(search_index(*archive, &cancel).size(), 10000u);
}

TEST(SideBySideNames, SharedNamesGetNumbersAndUnusableNamesAreReplaced)
{
    DirSpec a{.name = "a", .files = {named("same.txt"), named(".hidden"), named("x/y")}};
    DirSpec b{.name = "b", .files = {named("same.txt"), named(".hidden"), named("same (2).txt")}};
    DirSpec root{.dirs = {a, b}};
    sga_test::ArchiveSpec recipe;
    recipe.entry_points = {{"Main", root}};
    auto archive = open_built(sga_test::build_archive(recipe));
    const search_index index(*archive);
    std::vector<chosen_file> files;
    // Index order decides who keeps a shared name: the files of a come before those of b.
    for (std::size_t i = 0; i < index.size(); ++i)
        files.push_back({index.item(i), index.path(i)});
    // The second same.txt takes "same (2).txt", so the file really called that must move on to
    // "same (2) (2).txt". The number goes before the extension, but the leading dot of .hidden
    // does not start one, which gives ".hidden (2)". The '/' in x/y becomes '_', so the name
    // cannot point into a directory.
    EXPECT_EQ(side_by_side_names(*archive, files),
              (std::vector<std::wstring>{L"same.txt", L".hidden", L"x_y", L"same (2).txt",
                                         L".hidden (2)", L"same (2) (2).txt"}));
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened reads as empty
// text, which then fails the comparison with the expected content.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(Search, FoundFilesAreWrittenSideBySideByteForByte)
{
    TempDir dir;
    std::vector<chosen_file> files;
    const auto hits = search_files(index, search_query(L"readme"));
    for (const std::uint32_t hit : *hits)
        files.push_back({index.item(hit), index.path(hit)});
    silent_progress progress;
    const extract_counts counts = extract_files(*archive, files, dir.path(), progress);
    EXPECT_EQ(counts.files, 2u);
    // The sum of both contents: 11 bytes of "main readme" and 12 of "extra readme".
    EXPECT_EQ(counts.bytes, 23u);
    EXPECT_EQ(read_file(dir.path("readme.txt")), "main readme");
    EXPECT_EQ(read_file(dir.path("readme (2).txt")), "extra readme");
}

TEST_F(Search, AFailedFileStopsTheRunNamingIt)
{
    // Position 0 is Main/readme.txt, the name the error has to mention.
    std::vector<chosen_file> files{{index.item(0), index.path(0)}};
    silent_progress progress;
    try {
        extract_files(*archive, files, "/nonexistent-tarnwick-dir/", progress);
        // Reached only when extraction throws nothing. An exception of another type is not caught
        // here and fails the test through the framework.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("readme.txt"), std::string::npos) << error.what();
    }
}

} // namespace
