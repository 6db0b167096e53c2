// The preview's view of game files without a window: a chunk tree as rows pointing at their
// bytes, the kind of a file by its name and signature, and the string table's search.
#include <gtest/gtest.h>

#include "preview/game_file_content.h"
#include "testsupport/game_data_writer.h"

using namespace chunk_test;

TEST(GameFileContent, RowsFollowTheTreeAndPointAtEachPayload)
{
    // The chunk states 100 bytes but carries 8, so the reader has to clamp it.
    chunk_spec cut = data_chunk("TDAT", 1, byte_buffer(8, 0xCD));
    cut.size = 100;
    const byte_buffer file = make_chunk_file(
        {folder_chunk("TSET", 1, {data_chunk("DATA", 4, {1, 2, 3}), folder_chunk("TXTR", 2, {cut}, "icon")}),
         data_chunk("TAIL", 1, {9})});
    const formats::chunk_tree tree = formats::read_chunk_tree({file.data(), file.size()});
    const std::vector<preview::chunk_row> rows = preview::chunk_rows(tree, {file.data(), file.size()});
    ASSERT_EQ(rows.size(), 5u);
    // Parents come before their children and depth counts from 0 at the top, so TAIL returns to 0
    // after the nested TDAT.
    const std::vector<std::pair<unsigned, std::string>> shape = {
        {0, "FOLD TSET"}, {1, "DATA DATA"}, {1, "FOLD TXTR"}, {2, "DATA TDAT"}, {0, "DATA TAIL"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].depth, shape[i].first) << i;
        EXPECT_EQ(rows[i].label, shape[i].second) << i;
    }
    EXPECT_EQ(rows[2].name, "icon");
    EXPECT_TRUE(rows[2].folder);
    // Offsets count from the start of the file, not of the parent chunk, so they can index it
    // directly.
    EXPECT_EQ(byte_buffer(file.begin() + static_cast<std::ptrdiff_t>(rows[1].data_offset),
                          file.begin() + static_cast<std::ptrdiff_t>(rows[1].data_offset + rows[1].data_length)),
              (byte_buffer{1, 2, 3}));
    EXPECT_TRUE(rows[3].truncated);
    // size keeps what the chunk states, while data_length below is what is really there.
    EXPECT_EQ(rows[3].size, 100u);
    // Clamped to its folder's end, which is where the file's last chunk starts.
    EXPECT_EQ(rows[3].data_offset + rows[3].data_length, rows[4].offset);
    EXPECT_EQ(rows[3].data_length, 8u);
}

TEST(GameFileContent, TellsTheKindByNameAndSignature)
{
    const byte_buffer chunky = make_chunk_file({});
    const byte_buffer plain = utf16le_file("1\tx");
    // Both spans only view the buffers above. The first has the chunk signature though it holds no
    // chunks; the second is plain string table text.
    const std::span<const unsigned char> with(chunky.data(), chunky.size()), without(plain.data(), plain.size());
    using preview::game_file;
    // A .ucs name is enough without the signature, in either case of letters. An .rgd name needs
    // the signature as well, and the signature under any other name tried here gives chunks.
    EXPECT_EQ(preview::game_file_kind(without, "names.UCS"), game_file::string_table);
    EXPECT_EQ(preview::game_file_kind(with, "units/spear.rgd"), game_file::game_data);
    EXPECT_EQ(preview::game_file_kind(with, "SPEAR.RGD"), game_file::game_data);
    EXPECT_EQ(preview::game_file_kind(without, "spear.rgd"), game_file::none);
    EXPECT_EQ(preview::game_file_kind(with, "icon.rrtex"), game_file::chunks);
    EXPECT_EQ(preview::game_file_kind(with, "anything"), game_file::chunks);
    EXPECT_EQ(preview::game_file_kind(without, "readme.txt"), game_file::none);
}

TEST(GameFileContent, SearchesNumbersAndTextsIgnoringCase)
{
    formats::string_table table;
    // The literal is split because the c after \x89 would count as a hex digit. The search below
    // spells the accented letter in lower case, so folding has to reach beyond ASCII.
    table.entries = {{1001, "\xC3\x89" "clair of the Spear"}, {1002, "shield"}, {77, "%1NAME% joins"}};
    // Hits are positions in entries, not string numbers: "100" is found inside 1001 and 1002 and
    // gives 0 and 1. An empty search matches everything.
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
        {"", {0, 1, 2}},
        {"spear", {0}},
        {"\xC3\xA9" "CLAIR", {0}},
        {"100", {0, 1}},
        {"7", {2}},
        {"%1name%", {2}},
        {"nothing", {}},
    };
    for (const auto& [search, hits] : cases)
        EXPECT_EQ(preview::matching_entries(table, search), hits) << search;
}
