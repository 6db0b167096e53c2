// Many archives as one: finding them below a folder, merging their hierarchies, overriding,
// and searching every occurrence.
#include <gtest/gtest.h>

#include <filesystem>

#include "core_test_util.h"
#include "io/utf8_path.h"
#include "merged/archive_set.h"
#include "merged/merged_archive.h"
#include "merged/merged_search.h"

using namespace core_test;
using namespace sga_test;

namespace {

// Checks how several archives are found, opened together and read as one tree. The tests build
// small archives on disk and open them through open_folder or open_archives. A MergedArchive over
// the resulting list then answers lookups with handles of its own, which the fixture reads back
// through content. Position in that list decides everything that follows: a later archive
// overrides an earlier one, while the first one to name a directory fixes its spelling and place.
// The search test builds its index over the same merged archive, so its hits can be compared with
// the handles from holders.
FileSpec text_file(const std::string& name, const std::string& content)
{
    return {name, to_bytes(content), Storage::zlib};
}

void write_spec(const std::string& path, const ArchiveSpec& recipe)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_file(path, build_archive(recipe));
}

// Three archives in overriding order (a.sga, b.sga, sub/c.SGA) and a damaged one between them.
// They spell one entry point and one directory differently, and all three hold Art/red.txt.
class MergedFolder : public testing::Test {
protected:
    // All files must be on disk before open_folder runs, as the set is taken from the folder once.
    // The ASSERT ends SetUp early if an archive is missing, and gtest then skips the test body, so
    // no test meets a null archive.
    void SetUp() override
    {
        write_spec(dir.path("a.sga"),
                   {7, 0, {{"Data", {"", {text_file("readme.txt", "from a")},
                                     {{"Art", {text_file("red.txt", "a red"),
                                               text_file("only_a.txt", "a")}}}}},
                           {"Extra", {"", {text_file("x.txt", "x")}}}}});
        write_spec(dir.path("b.sga"),
                   {10, 0, {{"data", {"", {text_file("readme.txt", "from b")},
                                      {{"art", {text_file("red.txt", "b red"),
                                                text_file("blue.txt", "b")}},
                                       {"new", {text_file("n.txt", "n")}}}}}}});
        write_file(dir.path("broken.sga"), to_bytes("_ARCHIVE but nothing more"));
        write_spec(dir.path("sub/c.SGA"),
                   {5, 0, {{"DATA", {"", {}, {{"ART", {text_file("RED.TXT", "c red")}}}}}}});
        write_file(dir.path("notes.txt"), to_bytes("not an archive"));
        set = open_folder(dir.path());
        ASSERT_EQ(set.archives.size(), 3u);
        archive = std::make_shared<MergedArchive>(set.archives);
    }

    std::string content(const void* file) { return read_all(*archive->open_file(file)); }

    // Declared first and so destroyed last: the archives opened from the folder are let go before
    // the destructor of dir runs.
    TempDir dir;
    archive_set set;
    std::shared_ptr<MergedArchive> archive;
};

TEST(FindArchives, EveryArchiveBelowTheFolderInByteOrderOfItsRelativePath)
{
    TempDir dir;
    // The names probe the suffix rule: any letter case counts, "sub/.sga" counts although nothing
    // precedes the suffix, and "x.sgax" and "sga" do not. Every file holds just "x", so finding
    // goes by name and leaves the content to the opening step.
    for (const char* name : {"a.sga", "Z.SGA", "sub/b.Sga", "sub.sga", "sub/deeper/c.sga",
                             "notes.txt", "x.sgax", "sga", "sub/.sga"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.path(name)).parent_path());
        write_file(dir.path(name), to_bytes("x"));
    }
    // A directory with a matching name must not be listed as an archive.
    std::filesystem::create_directories(dir.path("folder.sga"));
    // Plain byte order puts 'Z' (0x5A) before 'a' (0x61), and "sub.sga" before "sub/.sga" because
    // '.' (0x2E) comes before '/' (0x2F).
    EXPECT_EQ(find_archives(dir.path()),
              (std::vector<std::string>{"Z.SGA", "a.sga", "sub.sga", "sub/.sga", "sub/b.Sga",
                                        "sub/deeper/c.sga"}));
    EXPECT_THROW(find_archives(dir.path("missing")), std::runtime_error);
}

// Folder and archive names are UTF-8 text inside the program: on Windows none of them may pass
// through the code page, which holds neither the euro sign nor most scripts.
TEST(FindArchives, NamesOutsideAsciiAreFoundAndOpenedAsTheyAre)
{
    TempDir dir;
    const std::string folder = dir.path("Spiele \xE2\x82\xAC");  // "Spiele €"
    // The first literal is split because a hex escape takes in all hex digits after it, and the
    // "be" of the name would count as such. The names already stand in byte order (0xC3 before
    // 0xE5), so they can be compared with the result directly.
    const std::vector<std::string> names{"\xC3\x9C" "bersicht.sga",  // "Übersicht.sga"
                                         "\xE5\x90\x8D\xE5\x89\x8D/a.sga"};  // "名前/a.sga"
    for (const std::string& name : names) {
        std::filesystem::create_directories(path_from_utf8(folder + "/" + name).parent_path());
        write_file(folder + "/" + name,
                   build_archive({7, 0, {{"Data", {"", {text_file("x.txt", name)}}}}}));
    }
    EXPECT_EQ(find_archives(folder), names);
    const archive_set set = open_folder(folder);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(set.failures.empty()) << failure_text(set.failures.front());
    ASSERT_EQ(set.archives.size(), 2u);
    EXPECT_EQ(set.archives[0].relative_path, names[0]);

    // With archives chosen one by one there is no common folder, and relative_path is the bare
    // file name.
    const archive_set chosen = open_archives({folder + "/" + names[0]});
    ASSERT_EQ(chosen.archives.size(), 1u);
    EXPECT_EQ(chosen.archives[0].relative_path, names[0]);
}

TEST_F(MergedFolder, ABrokenArchiveIsReportedOnceAndLeftOut)
{
    // Only broken.sga fails. The file notes.txt is no archive by its name, so it is passed over
    // without a report.
    ASSERT_EQ(set.failures.size(), 1u);
    EXPECT_EQ(set.failures[0].relative_path, "broken.sga");
    EXPECT_FALSE(set.failures[0].message.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(failure_text(set.failures[0]).rfind("broken.sga: ", 0), 0u);
    EXPECT_EQ(set.archives[0].relative_path, "a.sga");
    EXPECT_EQ(set.archives[1].relative_path, "b.sga");
    // broken.sga sorts between b.sga and sub/c.SGA but takes no index, so the third archive is
    // number 2.
    EXPECT_EQ(set.archives[2].relative_path, "sub/c.SGA");
}

TEST_F(MergedFolder, EntryPointsAndDirectoriesMergeIgnoringCaseWithTheFirstSpelling)
{
    EXPECT_EQ(directory_names(*archive, nullptr), (std::vector<std::string>{"Data", "Extra"}));
    const void* data = find_directory(*archive, nullptr, {"Data"});
    EXPECT_EQ(directory_names(*archive, data), (std::vector<std::string>{"Art", "new"}));
    // A directory path leaves out the entry point: it is empty for "Data" itself and "Art" one
    // level below.
    EXPECT_EQ(std::string(archive->directory_path(data)), "");
    const void* art = find_directory(*archive, data, {"Art"});
    EXPECT_EQ(std::string(archive->directory_path(art)), "Art");
    // In order of first appearance; the provider's spelling names a file.
    EXPECT_EQ(file_names(*archive, art),
              (std::vector<std::string>{"RED.TXT", "only_a.txt", "blue.txt"}));
    EXPECT_EQ(file_names(*archive, find_directory(*archive, data, {"new"})),
              (std::vector<std::string>{"n.txt"}));
    EXPECT_EQ(file_names(*archive, find_directory(*archive, nullptr, {"Extra"})),
              (std::vector<std::string>{"x.txt"}));
    const archive_info info = archive->info();
    // The totals add up the archives and are not counts of the merged tree: 2 + 1 + 1 entry
    // points, and 4 + 4 + 1 files, with each overridden copy counted.
    EXPECT_EQ(info.entry_points, 4u);
    EXPECT_EQ(info.files, 9u);
}

TEST_F(MergedFolder, TheLastArchiveHoldingAPathProvidesIt)
{
    const void* data = find_directory(*archive, nullptr, {"Data"});
    const void* readme = find_file(*archive, data, "readme.txt");
    EXPECT_EQ(content(readme), "from b");
    // archive_of gives an index into set.archives, here 1 for b.sga.
    EXPECT_EQ(archive->archive_of(readme), 1u);
    EXPECT_TRUE(archive->overrides(readme));

    const void* art = find_directory(*archive, data, {"Art"});
    const void* red = find_file(*archive, art, "RED.TXT");
    EXPECT_EQ(content(red), "c red");
    EXPECT_EQ(archive->property(red, file_property::size), 5u);
    const void* only_a = find_file(*archive, art, "only_a.txt");
    // A file held by one archive overrides nothing, and its list of holders is just itself.
    EXPECT_FALSE(archive->overrides(only_a));
    EXPECT_EQ(archive->holders(only_a), std::vector<const void*>{only_a});

    // Every holder in archive order, each readable through the merged archive.
    const std::vector<const void*> holders = archive->holders(red);
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_EQ(holders.back(), red);
    const char* expected[] = {"a red", "b red", "c red"};
    // Overridden copies keep working handles. Any of them yields the same full list of holders and
    // the same merged directories, even though b.sga spells its own "data/art".
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(archive->archive_of(holders[i]), i);
        EXPECT_EQ(content(holders[i]), expected[i]);
        EXPECT_EQ(archive->holders(holders[i]), holders);
        EXPECT_EQ(archive->directory_chain(holders[i]), (std::vector<const void*>{data, art}));
    }
    // The first holder has nothing before it to override, although later archives override it.
    EXPECT_FALSE(archive->overrides(holders[0]));
    // record_of leads from a merged handle back to the item in the source archive, which is
    // therefore looked up there by that archive's own spelling.
    EXPECT_EQ(archive->record_of(holders[0]),
              find_file(*set.archives[0].archive,
                        find_directory(*set.archives[0].archive, nullptr, {"Data", "Art"}),
                        "red.txt"));
}

TEST_F(MergedFolder, SearchFindsEveryOccurrenceWithItsArchive)
{
    const merged_search_index index(archive);
    // The index has one entry per occurrence, so its size matches the 9 files of info() and not
    // the smaller number of merged files.
    EXPECT_EQ(index.size(), 9u);
    const auto hits = search_merged(index, search_query(L"red"));
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 3u);
    const void* art = find_directory(*archive, nullptr, {"Data", "Art"});
    const std::vector<const void*> holders =
        archive->holders(find_file(*archive, art, "RED.TXT"));
    // Search paths keep each archive's own spelling, unlike the merged tree, which would show
    // "Data/Art" for all three. Hits come in archive order, so they line up with holders.
    const char* paths[] = {"Data/Art/red.txt", "data/art/red.txt", "DATA/ART/RED.TXT"};
    const char* from[] = {"a.sga", "b.sga", "sub/c.SGA"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(index.path((*hits)[i]), paths[i]);
        EXPECT_EQ(index.from((*hits)[i]), from[i]);
        EXPECT_EQ(index.handle((*hits)[i]), holders[i]);
    }
    EXPECT_TRUE(search_merged(index, search_query(L"nothing"))->empty());
}

TEST(MergedArchives, ChosenTogetherTheyKeepTheOrderGiven)
{
    TempDir dir;
    write_spec(dir.path("one.sga"), {7, 0, {{"E", {"", {text_file("f.txt", "one")}}}}});
    write_spec(dir.path("two.sga"), {7, 0, {{"E", {"", {text_file("f.txt", "two")}}}}});
    // The reversed run is the telling one: "one.sga" sorts before "two.sga", so an order by name
    // would pass the first run and fail the second.
    for (const bool reversed : {false, true}) {
        std::vector<std::string> paths{dir.path("one.sga"), dir.path("two.sga")};
        if (reversed)
            std::swap(paths[0], paths[1]);
        archive_set set = open_archives(paths);
        ASSERT_EQ(set.archives.size(), 2u);
        EXPECT_EQ(set.archives[0].relative_path, reversed ? "two.sga" : "one.sga");
        const MergedArchive archive(set.archives);
        const void* f = find_file(archive, find_directory(archive, nullptr, {"E"}), "f.txt");
        // The last archive in the list provides the file: given two.sga and then one.sga, the
        // content is "one".
        EXPECT_EQ(read_all(*archive.open_file(f)), reversed ? "one" : "two");
    }
}

} // namespace
