// tarnwick-cli convert and chunks end to end: the built executable on archives of chunk files
// made by the test-support writers, whole, damaged, and with a destination that holds a link.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>

#include "../extract/run_fixture.h"
#include "cli_run.h"
#include "testsupport/game_data_writer.h"
#include "testsupport/texture_writer.h"

namespace {

using namespace extract_test;
using namespace cli_test;
using namespace chunk_test;
using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;
namespace fs = std::filesystem;

// Copies the bytes one by one, which lets output of the chunk writers go into an archive recipe
// even where the two byte buffer types differ.
sga_test::byte_buffer sga_bytes(const byte_buffer& b) { return {b.begin(), b.end()}; }

// The key "man" appears twice in the list, so both entries must survive in order: a map keyed by
// name would lose one. The speed is a whole number, to show that a float keeps its ".0" in the
// JSON.
const formats::game_data_value newer_table = table_value(
    {entry("health", integer_value(250)), entry("speed", float_value(2.0f)),
     entry("squad", list_value({entry("man", string_value("a")), entry("man", string_value("b"))}))});
// A list becomes an array with one object per entry, which is how a repeated key stays valid JSON.
const char newer_json[] = "{\n  \"health\": 250,\n  \"speed\": 2.0,\n  \"squad\": [\n    {\n"
                          "      \"man\": \"a\"\n    },\n    {\n      \"man\": \"b\"\n    }\n  ]\n}\n";
// 0.5 has an exact binary form, so the expected text does not depend on rounding.
const formats::game_data_value older_table = table_value({entry("health", float_value(0.5f))});

// A 4 x 4 BC7 texture of one colour.
byte_buffer one_colour_texture()
{
    // The smaller levels have other colours than the first, so a PNG made from the wrong level
    // fails the pixel check.
    rrtex_spec spec;
    spec.width = spec.height = 4;
    // 4 x 4, 2 x 2 and 1 x 1, one block each.
    spec.levels = {bc7_solid_block(10, 20, 30, 127), bc7_solid_block(1, 1, 1, 1),
                   bc7_solid_block(2, 2, 2, 2)};
    return make_rrtex(spec);
}

// Decodes a PNG held in memory to 8-bit RGBA rows without padding. On failure the result is empty
// and width and height keep the caller's values.
std::vector<unsigned char> png_pixels(const std::string& png, std::uint32_t& width,
                                      std::uint32_t& height)
{
    png_image image{};
    // libpng refuses the image unless the version is set and the rest is zero before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    // The format must be set after the header is read, which fills it in, and before the buffer is
    // sized, since the size depends on it: 4 x 4 pixels at 4 bytes take 64.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    // No background is needed because alpha is kept, and a row stride of 0 means tightly packed
    // rows.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return rgba;
}

// Every kind the command converts, one damaged table, and files of other kinds.
sga_test::ArchiveSpec game_files()
{
    byte_buffer cut = make_game_data_file(newer_table, false);
    // The keys chunk comes last, so the cut leaves its header and the whole data chunk in place,
    // and its payload ends 30 bytes before its declared size.
    cut.resize(cut.size() - 30);
    // The upper-case extension of old.RGD checks that the kind is recognised whatever the case.
    DirSpec units{.name = "units",
                  .files = {FileSpec{"spear.rgd", sga_bytes(make_game_data_file(newer_table, false)),
                                     Storage::zlib},
                            FileSpec{"old.RGD", sga_bytes(make_game_data_file(older_table, true))},
                            FileSpec{"broken.rgd", sga_bytes(cut)},
                            FileSpec{"notes.txt", sga_test::to_bytes("plain text")}}};
    // The input is UTF-16LE with CRLF line ends; the converted text is expected with plain LF.
    DirSpec text{.name = "text",
                 .files = {FileSpec{"names.ucs", sga_bytes(utf16le_file("5\tFive\r\n6\tSix\r\n"))}}};
    DirSpec art{.name = "art",
                .files = {FileSpec{"icon.rrtex", sga_bytes(one_colour_texture())}}};
    sga_test::ArchiveSpec recipe;
    recipe.entry_points.push_back({"Main", DirSpec{.files = {FileSpec{"readme.txt", sga_test::to_bytes("x")}},
                                                   .dirs = {units, text, art}}});
    return recipe;
}

class ConvertCommand : public ::testing::Test {
protected:
    // Runs before each test, on a new fixture object, so each test has its own directory and
    // archive. The tests run the tool with that directory as its working directory, which is why
    // they can use relative names.
    void SetUp() override
    {
        sga_test::write_file(scratch / "game.sga", sga_test::build_archive(game_files()));
    }
    scratch_dir scratch;
};

} // namespace

TEST_F(ConvertCommand, WritesEachKindUnderItsArchivePathAndNamesWhatFailed)
{
    // One worker and four must give the same counts, messages and files. Each run gets its own
    // destination, so the second cannot pass on the first one's output.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const std::string out = scratch / (std::string("out") + jobs);
        const run_result r = run_cli({"convert", "-j", jobs, "game.sga", "-o", out}, scratch);
        EXPECT_EQ(r.status, 1);
        // Converted are spear.rgd, old.RGD, names.ucs and icon.rrtex; skipped are notes.txt and
        // readme.txt; broken.rgd fails. That one failure makes the status 1 but does not stop the
        // others.
        EXPECT_EQ(r.out, "4 converted, 2 skipped (not a texture, game data table or string "
                         "table), 1 failed\n");
        // The offset is that of the keys chunk's header: 24 bytes before the first chunk, 20 for
        // that chunk's header, then its payload. A payload of 100 bytes would give 144.
        EXPECT_EQ(r.err, "tarnwick-cli: Could not convert Main/units/broken.rgd: chunk DATA KEYS "
                         "at offset " +
                             std::to_string(24 + 20 + game_data_payload(newer_table, false).size()) +
                             " is truncated\n");
        const disk_tree tree = read_tree(out);
        EXPECT_EQ(tree.at("Main/units/spear.rgd.json"), newer_json);
        // This older table comes out with a hash for its key when no name list is given; the next
        // test supplies the name.
        EXPECT_EQ(tree.at("Main/units/old.RGD.json"), "{\n  \"0x2D909FCC\": 0.5\n}\n");
        EXPECT_EQ(tree.at("Main/text/names.ucs.txt"), "5\tFive\n6\tSix\n");
        EXPECT_EQ(tree.count("Main/units/broken.rgd.json"), 0u);
        EXPECT_EQ(tree.count("Main/readme.txt"), 0u);
        std::uint32_t width = 0, height = 0;
        const std::vector<unsigned char> rgba = png_pixels(tree.at("Main/art/icon.rrtex.png"), width, height);
        // Must stop the test here: with an empty result the loop below would check nothing and
        // pass.
        ASSERT_EQ(rgba.size(), 4u * 4 * 4);
        EXPECT_EQ(width, 4u);
        // Each 7-bit channel value v of the block decodes to 2v + 1, so 10, 20, 30, 127 become 21,
        // 41, 61, 255.
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            EXPECT_EQ(std::vector<unsigned char>(rgba.begin() + i, rgba.begin() + i + 4),
                      (std::vector<unsigned char>{21, 41, 61, 255}));
        EXPECT_EQ(names_in(out + "/Main/units"),
                  (std::vector<std::string>{"old.RGD.json", "spear.rgd.json"}))
            << "no temporary left behind";
    }
}

TEST_F(ConvertCommand, TakesPathsPatternsAndANameList)
{
    // The list holds a comment line and one key; hashing "health" gives 0x2D909FCC, so the name
    // replaces the hash in the output.
    write_text_file(scratch / "names.txt", "# unit keys\nhealth\n");
    // The damaged table is not selected, so the status is 0 here.
    const run_result r = run_cli({"convert", "game.sga", "Main/units/old.RGD", "*.ucs", "-o", "out",
                                  "--names", "names.txt"},
                                 scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    const disk_tree tree = read_tree(scratch / "out");
    // Comparing the whole tree also shows that no directory is made for files left out, such as
    // Main/art.
    EXPECT_EQ(tree, (disk_tree{{"Main/", "<dir>"},
                               {"Main/units/", "<dir>"},
                               {"Main/text/", "<dir>"},
                               {"Main/units/old.RGD.json", "{\n  \"health\": 0.5\n}\n"},
                               {"Main/text/names.ucs.txt", "5\tFive\n6\tSix\n"}}));

    const run_result missing = run_cli({"convert", "game.sga", "-o", "out2", "--names", "nope.txt"}, scratch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tarnwick-cli: Could not open the name list nope.txt\n");
    EXPECT_FALSE(fs::exists(scratch / "out2")) << "nothing made before the run can start";
}

TEST_F(ConvertCommand, WritesNothingThroughALinkInTheDestination)
{
    fs::create_directories(scratch / "out");
    fs::create_directories(scratch / "elsewhere");
    // The link stands where the tool would make its own Main directory, so following it would put
    // the output in elsewhere.
    fs::create_directory_symlink(scratch / "elsewhere", scratch / "out/Main");
    const run_result r = run_cli({"convert", "game.sga", "Main/units/spear.rgd", "-o", "out"}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick-cli: Could not convert Main/units/spear.rgd: Could not write below "
                     "out/Main: it is a symbolic link\n");
    EXPECT_TRUE(names_in(scratch / "elsewhere").empty());
}

TEST_F(ConvertCommand, ConvertsAFolderOfArchives)
{
    fs::create_directories(scratch / "folder");
    sga_test::ArchiveSpec second;
    // Same path as in game.sga but with the older table, so the JSON tells which archive it came
    // from.
    second.entry_points.push_back(
        {"Main", DirSpec{.dirs = {DirSpec{.name = "units", .files = {FileSpec{"spear.rgd", sga_bytes(make_game_data_file(older_table, true))}}}}}});
    fs::copy_file(scratch / "game.sga", scratch / "folder/a.sga");
    sga_test::write_file(scratch / "folder/b.sga", sga_test::build_archive(second));
    const run_result r = run_cli({"convert", "folder", "Main/units/spear.rgd", "-o", "out"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(scratch / "out/Main/units/spear.rgd.json"), "{\n  \"0x2D909FCC\": 0.5\n}\n")
        << "the later archive provides the file";

    // An archive that cannot be read may hold a newer copy of any file: nothing is converted.
    write_text_file(scratch / "folder/c.sga", "not an archive");
    // No path is given, and the refusal must come before the destination is made, even though
    // a.sga and b.sga are readable.
    const run_result refused = run_cli({"convert", "folder", "-o", "out2"}, scratch);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("nothing was taken out"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(scratch / "out2"));
}

TEST_F(ConvertCommand, ChunksPrintsTheTreeAndReportsDamage)
{
    const run_result r = run_cli({"chunks", "game.sga", "Main/art/icon.rrtex"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string first_lines = "FOLD TSET v1, ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind(first_lines, 0), 0u) << r.out;
    // Children are indented by two spaces per level. The first child's header is at 44, right
    // after the 24 bytes before the first chunk and the parent's 20-byte header.
    EXPECT_NE(r.out.find("\n  DATA DATA v4, 0 bytes at 44\n  FOLD TXTR v2, "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(": ui\\icons\\sample_icon\n    FOLD DXTC v6, "), std::string::npos) << r.out;

    const run_result cut = run_cli({"chunks", "game.sga", "Main/units/broken.rgd"}, scratch);
    EXPECT_EQ(cut.status, 1);
    const std::size_t keys_at = 24 + 20 + game_data_payload(newer_table, false).size();
    // The tree is still printed up to the damage, with the size the cut chunk declares. For a keys
    // payload of 50 bytes, the error below would say 50 declared and 20 remaining.
    EXPECT_EQ(cut.out, "DATA AEGD v3, " + std::to_string(game_data_payload(newer_table, false).size()) +
                           " bytes at 24\nDATA KEYS v1, " +
                           std::to_string(game_data_keys(newer_table).size()) + " bytes at " +
                           std::to_string(keys_at) + " (truncated)\n");
    EXPECT_EQ(cut.err, "tarnwick-cli: Main/units/broken.rgd: chunk DATA KEYS at offset " +
                           std::to_string(keys_at) + " declares " +
                           std::to_string(game_data_keys(newer_table).size()) +
                           " payload bytes where " +
                           std::to_string(game_data_keys(newer_table).size() - 30) + " remain\n");

    const run_result plain = run_cli({"chunks", "game.sga", "Main/units/notes.txt"}, scratch);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "tarnwick-cli: Main/units/notes.txt: not a chunk file: it does not start "
                         "with the chunk-file signature\n");
}

// An archive may list two files of one name in a directory.
TEST(ConvertNames, FilesWhoseOutputsWouldMeetEachKeepTheirOwn)
{
    scratch_dir scratch;
    // Different contents show which of the two files each output came from.
    const std::string a = "1\ta\n", b = "2\tb\n";
    sga_test::ArchiveSpec recipe;
    recipe.entry_points.push_back(
        {"Main", DirSpec{.files = {FileSpec{"same.ucs", sga_bytes(utf16le_file(a))},
                                   FileSpec{"same.ucs", sga_bytes(utf16le_file(b))}}}});
    sga_test::write_file(scratch / "two.sga", sga_test::build_archive(recipe));
    const run_result r = run_cli({"convert", "two.sga", "-o", "out"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(scratch / "out/Main/same.ucs.txt"), a);
    // The first file in the archive keeps the plain name; the second gets its number before the
    // added extension, so neither overwrites the other.
    EXPECT_EQ(read_file(scratch / "out/Main/same.ucs (2).txt"), b);
}
