// The preview below the file list: text read back from the real control, the pixels of shown
// images and textures, the hex view, damage, crafted images and a decoder that crashes, quick
// changes of selection, and View > Preview.
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treelist.h>
#include <wx/uiaction.h>

#include "app/settings.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "formats/game_data_json.h"
#include "formats/name_list.h"
#include "preview/game_file_view.h"
#include "preview/image_decoder_path.h"
#include "preview/image_view.h"
#include "preview/preview_pane.h"
#include "testsupport/dds_writer.h"
#include "testsupport/game_data_writer.h"
#include "tests/preview/image_fixtures.h"

using namespace gui_test;
using namespace sga_test;

namespace {

using View = PreviewPane::View;

// 8x8: the left half opaque red, the right half fully transparent blue.
byte_buffer half_red_png()
{
    // The window decodes nothing with the toolkit's handlers any more; this test writes with one.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(8, 8);
    // A new wxImage has no alpha channel, so one must be added before SetAlpha can be used on it.
    image.InitAlpha();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool left = x < 4;
            // Column 3 is the last opaque red one and column 4 the first transparent blue one, so
            // the points (1,1) and (6,1) read by the tests lie well inside each half.
            image.SetRGB(x, y, left ? 255 : 0, 0, left ? 0 : 255);
            image.SetAlpha(x, y, left ? 255 : 0);
        }
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    // The buffer is sized from the stream first, because CopyTo fills only memory that is already
    // there.
    byte_buffer bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Builds on file() with a size of 0, then clears both size fields so that this 0 is not declared
// beside real content. The test of readme.txt sees the effect: its facts line gives 26 bytes, the
// length of the content.
FileSpec content_file(const std::string& name, const byte_buffer& content,
                      Storage storage = Storage::stored)
{
    FileSpec f = file(name, 0);
    f.content = content;
    f.storage = storage;
    f.size.reset();
    f.packed_size.reset();
    return f;
}

byte_buffer counting_bytes(std::size_t length)
{
    byte_buffer bytes(length);
    // The pattern repeats after 251 bytes, which is no multiple of the 16 bytes in a hex line, so
    // lines do not soon look alike. Offset 250 holds FA, offset 251 starts again at 00, and the
    // line at offset 256 begins with 05.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
    return bytes;
}

// Copies element by element, so the buffer type of the chunk helpers and that of the archive
// helpers need not be the same.
byte_buffer sga_bytes(const chunk_test::byte_buffer& b) { return {b.begin(), b.end()}; }

// A unit's values: a nested table and a list that repeats its key.
const formats::game_data_value unit_values = chunk_test::table_value({
    chunk_test::entry("health", chunk_test::integer_value(250)),
    chunk_test::entry("weapon", chunk_test::table_value({
        chunk_test::entry("damage", chunk_test::float_value(12.0f)),
        chunk_test::entry("name", chunk_test::string_value("Spear")),
    })),
    chunk_test::entry("upgrades", chunk_test::list_value({
        chunk_test::entry("upgrade", chunk_test::string_value("tips")),
        chunk_test::entry("upgrade", chunk_test::string_value("shafts")),
    })),
});

// A chunk file that is no game data table, its last chunk cut short.
byte_buffer cut_chunk_file()
{
    using namespace chunk_test;
    chunk_spec cut = data_chunk("BODY", 2, chunk_test::byte_buffer(40, 0x41));
    // Only the declared size is raised; the payload keeps its 40 bytes. Because this chunk stands
    // last in the folder, and the folder last in the file, nothing follows that could be taken for
    // the other 360 bytes.
    cut.size = 400;
    return sga_bytes(make_chunk_file({folder_chunk("MODL", 1, {data_chunk("HEAD", 1, {1, 2, 3, 4}), cut}, "model")}));
}

// Empty chunks, five more than a window's tree shows.
byte_buffer many_chunks()
{
    // The chunks lie side by side at the top level, so each one needs one row and exactly five are
    // left over when the limit is reached.
    std::vector<chunk_test::chunk_spec> chunks(preview::max_chunk_tree_rows + 5,
                                               chunk_test::data_chunk("NONE", 1, {}));
    return sga_bytes(chunk_test::make_chunk_file(chunks));
}

// A table of a list holding five more values than a window's tree shows.
byte_buffer many_values()
{
    // The list takes a row of its own. With max_chunk_tree_rows + 4 values inside it, the tree
    // would need max_chunk_tree_rows + 5 rows, which is five too many.
    std::vector<formats::game_data_entry> values(preview::max_chunk_tree_rows + 4,
                                                 chunk_test::entry("v", chunk_test::integer_value(1)));
    return sga_bytes(chunk_test::make_game_data_file(
        chunk_test::table_value({chunk_test::entry("list", chunk_test::list_value(values))}), false));
}

// One directory with a file of every kind the preview tells apart.
ArchiveSpec preview_spec()
{
    // 8x8 DXT textures: red, green / blue, white blocks; DXT5's white block half transparent.
    const std::vector<SolidBlock> blocks = {
        {rgb565_red}, {rgb565_green}, {rgb565_blue}, {rgb565_white, 0x80}};
    // 64x64 pixels are 16 x 16 = 256 blocks of 4x4, and a DXT5 block takes 16 bytes, so the whole
    // texture has 4096 bytes of pixels.
    byte_buffer damaged = make_dds("DXT5", 64, 64, std::vector<SolidBlock>(256, {rgb565_red}));
    // The header's 128 bytes stay whole and still promise 64x64 pixels, but only 872 of the 4096
    // pixel bytes remain.
    damaged.resize(1000);
    const byte_buffer png = half_red_png();
    // Starts as a valid one-block DXT5 file and is turned into BC7 by editing its header. Both
    // formats use 16 bytes for a 4x4 block, so the pixel data still has the right length and only
    // the format can be the reason for refusing it.
    byte_buffer bc7 = make_dds("DXT5", 4, 4, {{rgb565_red}});
    // The four-character code stands at offset 84. Changing its last two characters turns "DXT5"
    // into "DX10", which announces a further header.
    bc7[84 + 3] = '0'; // "DX10"
    bc7[84 + 2] = '1';
    // The DX10 header is 20 bytes long and sits between the 128 bytes of magic and main header and
    // the pixels.
    bc7.insert(bc7.begin() + 128, 20, 0);
    // The first field of the DX10 header is the DXGI format, and 98 is BC7_UNORM.
    put_u32(bc7, 128, 98);
    // The lengths are given explicitly because the text holds zero bytes; without them the string
    // would end after the "S". Two bytes of little-endian byte order mark and six characters of
    // two bytes make 14 bytes.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("S\0t\0r\0i\0n\0g\0", 12);
    DirSpec dir{
        .name = "mixed",
        .files =
            {
                content_file("readme.txt", to_bytes("First line\nSecond line \xC3\xA9\n")),
                content_file("strings.txt", to_bytes(utf16)),
                content_file("spear.rgd", sga_bytes(chunk_test::make_game_data_file(unit_values, false)),
                             Storage::zlib),
                content_file("names.ucs", sga_bytes(chunk_test::utf16le_file(
                                              "1001\tSpear thrower\r\n1002\tShield bearer\r\n"
                                              "1003\tspearhead\r\n"))),
                content_file("model.chunk", cut_chunk_file()),
                content_file("many.chunk", many_chunks()),
                content_file("many.rgd", many_values()),
                content_file("old.rgd", sga_bytes(chunk_test::make_game_data_file(
                                            chunk_test::table_value({chunk_test::entry(
                                                "health", chunk_test::float_value(0.5f))}),
                                            true))),
                content_file("picture.png", half_red_png(), Storage::zlib),
                content_file("blocks1.dds", make_dds("DXT1", 8, 8, blocks), Storage::zlib),
                content_file("blocks5.dds", make_dds("DXT5", 8, 8, blocks)),
                content_file("broken.dds", damaged),
                content_file("cut.png", byte_buffer(png.begin(), png.begin() + 40)),
                content_file("bc7.dds", bc7),
                content_file("data.bin", counting_bytes(200 * 1024), Storage::zlib),
                content_file("huge.txt", to_bytes(std::string(6u << 20, 'a')), Storage::zlib),
                // Each of these wrote past a buffer in the toolkit's own decoders.
                content_file("colour_map.tga", image_fixtures::tga_colour_map_from_65535()),
                content_file("code_size.gif", image_fixtures::gif_lzw_code_size_12()),
                content_file("long_run.bmp", image_fixtures::bmp_rle8_run_past_row()),
                // Headers that understate what would be decoded.
                content_file("big_frame.gif", image_fixtures::gif_frame_larger_than_screen()),
                content_file("two_widths.tif", image_fixtures::tiff_width_given_twice()),
            },
    };
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = {.dirs = {dir}}}}};
}

// Opens the mixed archive in the window before each test and gives the tests their two basic
// steps: Select starts a preview, and Shows waits until it has arrived. A test has to call Shows
// before it reads the pane's controls, since the content may come later than the selection.
class FramePreviewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Set anew for each test and before anything is selected, so a test that installs another
        // decoder does not pass it on to the next one.
        preview::set_image_decoder_path(TARNWICK_DECODER);
        frame->ShowArchive(open_spec(preview_spec()));
        settle();
        pane = frame->GetPreviewPane();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pane without checking it again.
        ASSERT_NE(pane, nullptr);
    }

    // Selects the row of `name` as a click would, selection event included.
    void Select(const std::string& name)
    {
        // FAIL returns from Select only, and the calling test runs on. Its next ASSERT_TRUE on
        // Shows is what stops it.
        if (!select_row(*frame, name))
            FAIL() << "no row " << name;
    }

    bool Shows(View view, const std::string& name)
    {
        // Both conditions are needed. Going from huge.txt to readme.txt leaves the view at Text
        // throughout, so only the facts label tells that the new file has arrived. The name is
        // compared as a prefix because the label continues with the size. A timeout returns false
        // and reports nothing, so callers have to check the result.
        return settle_until([&] {
            return pane->GetView() == view &&
                   pane->GetFacts()->GetLabel().StartsWith(wxString::FromUTF8(name));
        }, 10000);
    }

    // Takes the bitmap held by the view, not what is painted, so an 8x8 picture comes back as 8x8
    // even when it is drawn larger.
    wxImage ShownImage() const { return pane->GetImageView()->GetBitmap().ConvertToImage(); }

    // The good PNG, shown with its red left half.
    void ExpectPictureShown()
    {
        // An ASSERT that fails in here ends only this helper, not the test that called it.
        ASSERT_TRUE(Shows(View::Image, "picture.png"));
        const wxImage shown = ShownImage();
        // The size is settled before pixels are read, so that (1,1) is known to lie inside the
        // image.
        ASSERT_EQ(shown.GetSize(), wxSize(8, 8));
        EXPECT_EQ(shown.GetRed(1, 1), 255);
        EXPECT_EQ(shown.GetAlpha(1, 1), 255);
    }

    // Borrowed from the frame in SetUp; the tests do not delete it.
    PreviewPane* pane = nullptr;
};

TEST_F(FramePreviewTest, TextIsReadBackFromTheControl)
{
    Select("readme.txt");
    ASSERT_TRUE(Shows(View::Text, "readme.txt"));
    EXPECT_EQ(pane->GetTextView()->GetText(),
              wxString::FromUTF8("First line\nSecond line \xC3\xA9\n"));
    EXPECT_EQ(pane->GetTextView()->GetLineText(0), "First line");
    EXPECT_TRUE(pane->GetTextView()->GetReadOnly());
    // The label is cut at its first comma, leaving name and size. The 26 bytes are 11 for the
    // first line with its break, 12 for "Second line ", 2 for the accented letter in UTF-8 and 1
    // for the last break.
    EXPECT_EQ(pane->GetFacts()->GetLabel().BeforeFirst(','),
              "readme.txt    26 bytes");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().Contains(", stored"));

    Select("strings.txt");
    ASSERT_TRUE(Shows(View::Text, "strings.txt"));
    // The byte order mark selects the encoding and is not part of the text: 14 bytes give six
    // characters.
    EXPECT_EQ(pane->GetTextView()->GetText(), "String");
    EXPECT_EQ(pane->GetNote()->GetLabel(), "UTF-16LE text");

    // Only the first mebibyte of a large text is read.
    Select("huge.txt");
    ASSERT_TRUE(Shows(View::Text, "huge.txt"));
    // GetLength counts bytes, and each "a" is one byte in UTF-8, so the 6 MiB file has to give
    // exactly 1 048 576.
    EXPECT_EQ(pane->GetTextView()->GetLength(), 1 << 20);
    EXPECT_EQ(pane->GetNote()->GetLabel(), "Showing the first 1 MiB as UTF-8 text");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().Contains(", compressed"));

    // Several rows selected: no one file to show.
    wxDataViewCtrl* list = frame->GetFileListView();
    const wxDataViewItem readme = frame->GetFileListModel()->GetItem(0);
    list->Select(readme);
    // Select on the list adds readme.txt to the selected huge.txt but sends no event, so the
    // change is announced by hand.
    wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, readme);
    list->ProcessWindowEvent(event);
    EXPECT_TRUE(settle_until([&] { return pane->GetView() == View::Empty; }));
    EXPECT_EQ(pane->GetFacts()->GetLabel(), "");
}

TEST_F(FramePreviewTest, ImagesAndTexturesShowTheirPixels)
{
    struct Case {
        const char* name;
        const char* caption;
        // Expected RGBA at (1,1), (6,1), (1,6), (6,6).
        unsigned char corners[4][4];
    };
    // Both textures are made from the same four blocks. The alpha of 0x80 given for white appears
    // only in the DXT5 file, whose blocks store alpha values; the DXT1 file is expected to show
    // the same corner opaque.
    const Case cases[] = {
        {"picture.png", "8 \u00D7 8, PNG",
         {{255, 0, 0, 255}, {0, 0, 255, 0}, {255, 0, 0, 255}, {0, 0, 255, 0}}},
        {"blocks1.dds", "8 \u00D7 8, DDS DXT1",
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"blocks5.dds", "8 \u00D7 8, DDS DXT5",
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0x80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.name);
        ASSERT_TRUE(Shows(View::Image, c.name));
        // The captions hold the multiplication sign as UTF-8 in a narrow string, so they are
        // converted explicitly and not through the locale.
        EXPECT_EQ(pane->GetImageCaption()->GetLabel(), wxString::FromUTF8(c.caption));
        const wxImage shown = ShownImage();
        ASSERT_EQ(shown.GetSize(), wxSize(8, 8));
        // Reading alpha from an image without an alpha channel is an error in wxImage, so this has
        // to hold before the loop below.
        ASSERT_TRUE(shown.HasAlpha());
        // Each point falls into a different 4x4 block. For (6,1), column 6 / 4 = 1 and row 1 / 4 =
        // 0 give the second block, which is green.
        const wxPoint at[4] = {{1, 1}, {6, 1}, {1, 6}, {6, 6}};
        for (int i = 0; i < 4; ++i) {
            const unsigned char* want = c.corners[i];
            SCOPED_TRACE(testing::Message() << "at " << at[i].x << "," << at[i].y);
            EXPECT_EQ(shown.GetAlpha(at[i].x, at[i].y), want[3]);
            if (want[3] == 0)
                continue; // a transparent pixel's colour is not kept by every bitmap
            EXPECT_EQ(shown.GetRed(at[i].x, at[i].y), want[0]);
            EXPECT_EQ(shown.GetGreen(at[i].x, at[i].y), want[1]);
            EXPECT_EQ(shown.GetBlue(at[i].x, at[i].y), want[2]);
        }
        // Scaled to fit the pane, which is far larger than eight pixels.
        EXPECT_TRUE(settle_until([&] { return pane->GetImageView()->GetImageRect().width > 8; }))
            << pane->GetImageView()->GetClientSize().x;
    }
}

TEST_F(FramePreviewTest, BinaryFilesShowHexWithMoreOnRequest)
{
    Select("data.bin");
    ASSERT_TRUE(Shows(View::Hex, "data.bin"));
    wxStyledTextCtrl* hex = pane->GetTextView();
    EXPECT_EQ(hex->GetLineText(0),
              "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................");
    EXPECT_EQ(hex->GetLineText(4),
              "00000040  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO");
    // 64 KiB at first: 4096 lines and the empty one after the last line break.
    EXPECT_EQ(hex->GetLineCount(), 4097);
    ASSERT_TRUE(pane->GetShowMoreButton()->IsShown());
    EXPECT_EQ(pane->GetNote()->GetLabel(), "Showing the first 65 536 bytes of 204 800 bytes");

    for (int click = 0; click < 3; ++click) {
        // The event is built by hand and given to the button, so no mouse is needed. Nothing waits
        // afterwards, so the added lines have to be there as soon as the handler returns.
        wxCommandEvent press(wxEVT_BUTTON, pane->GetShowMoreButton()->GetId());
        press.SetEventObject(pane->GetShowMoreButton());
        pane->GetShowMoreButton()->ProcessWindowEvent(press);
    }
    // 204 800 bytes at 16 a line are 12 800 lines, and the empty one after the last break makes 12
    // 801.
    EXPECT_EQ(hex->GetLineCount(), 200 * 1024 / 16 + 1);
    EXPECT_EQ(hex->GetLineText(4096).Left(10), "00010000  ");
    EXPECT_FALSE(pane->GetShowMoreButton()->IsShown());
    EXPECT_EQ(pane->GetNote()->GetLabel(), "");
}

TEST_F(FramePreviewTest, DamagedPicturesShowAMessage)
{
    struct Case {
        const char* name;
        const char* message;
    };
    // Three different reasons for a message: pixels that end too soon, a PNG cut 7 bytes after its
    // 33 bytes of signature and first chunk, and a texture whose length is right but whose format
    // is not supported.
    const Case cases[] = {
        {"broken.dds", "The texture is damaged: its pixels are cut short"},
        {"cut.png", "The image is damaged: its PNG data cannot be decoded"},
        {"bc7.dds", "Textures in the format BC7 cannot be previewed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good picture comes first in each round, so that the bitmap check at the end proves
        // it was cleared and not merely that none had been set.
        Select("picture.png");
        ASSERT_TRUE(Shows(View::Image, "picture.png"));
        Select(c.name);
        ASSERT_TRUE(Shows(View::Message, c.name));
        EXPECT_EQ(pane->GetMessage()->GetLabel(), c.message);
        EXPECT_FALSE(pane->GetImageView()->GetBitmap().IsOk());
    }
}

TEST_F(FramePreviewTest, CraftedImagesLeaveTheWindowAlive)
{
    struct Case {
        const char* name;
        const char* message;
    };
    // The first three messages name the format of the damaged data. The last two files get the
    // general message, the same one a crashing decoder leads to in the next test.
    const Case cases[] = {
        {"colour_map.tga", "The image is damaged: its TGA data cannot be decoded"},
        {"code_size.gif", "The image is damaged: its GIF data cannot be decoded"},
        {"long_run.bmp", "The image is damaged: its BMP data cannot be decoded"},
        {"big_frame.gif", "This image could not be decoded"},
        {"two_widths.tif", "This image could not be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.name);
        ASSERT_TRUE(Shows(View::Message, c.name));
        EXPECT_EQ(pane->GetMessage()->GetLabel(), c.message);
        // The window lives on, and the next image decodes.
        Select("picture.png");
        ExpectPictureShown();
    }
}

TEST_F(FramePreviewTest, ADecoderThatCrashesShowsAMessageAndTheNextImageDecodes)
{
    // The process id keeps test processes that run at the same time from sharing one script.
    const std::string crasher = temp_dir() + "/crashing-decoder-" + std::to_string(getpid());
    // The unnamed stream is closed at the end of this statement. The script must be complete and
    // no longer open for writing before it is run. Its shell sends SIGSEGV to itself, so it ends
    // by a signal and not with an exit code.
    std::ofstream(crasher) << "#!/bin/sh\nkill -SEGV $$\n";
    // A file made by ofstream has no execute permission, and without it the script would not start
    // at all, which is a different failure from a crash.
    chmod(crasher.c_str(), 0700);
    preview::set_image_decoder_path(crasher);
    Select("picture.png");
    ASSERT_TRUE(Shows(View::Message, "picture.png"));
    EXPECT_EQ(pane->GetMessage()->GetLabel(), "This image could not be decoded");

    preview::set_image_decoder_path(TARNWICK_DECODER);
    // picture.png is still the selected row, with its message shown. Going through another file
    // makes selecting it again a real change, and Shows cannot be satisfied by the old label.
    Select("readme.txt");
    ASSERT_TRUE(Shows(View::Text, "readme.txt"));
    Select("picture.png");
    ExpectPictureShown();
    std::filesystem::remove(crasher);
}

TEST_F(FramePreviewTest, QuickChangesShowOnlyTheLatestSelection)
{
    // The large compressed text is still being inflated when the next selections come.
    for (int round = 0; round < 5; ++round) {
        Select("huge.txt");
        Select("data.bin");
        // Lets events that are already waiting run in the middle of the round, so that selections
        // are also replaced after their handling has begun, not only while they are queued.
        wxYield();
        Select("blocks5.dds");
        Select("huge.txt");
    }
    Select("readme.txt");
    ASSERT_TRUE(Shows(View::Text, "readme.txt"));
    // Nothing older arrives afterwards and replaces it.
    settle(500);
    // Read directly and not through Shows, which would wait for a wrong state to pass and so hide
    // it.
    EXPECT_EQ(pane->GetView(), View::Text);
    EXPECT_EQ(pane->GetTextView()->GetLineText(0), "First line");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().StartsWith("readme.txt"));
}

TEST_F(FramePreviewTest, ViewPreviewTogglesThePaneAndNothingIsReadWhileHidden)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // FindMenu ignores the mnemonic, so "View" finds the menu whose label is "&View".
    const int viewMenu = bar->FindMenu("View");
    ASSERT_NE(viewMenu, wxNOT_FOUND);
    EXPECT_EQ(bar->GetMenuLabel(static_cast<size_t>(viewMenu)), "&View");
    EXPECT_EQ(bar->GetMenuLabel(static_cast<size_t>(viewMenu) + 1), "&Help");
    wxMenuItem* item = bar->GetMenu(static_cast<size_t>(viewMenu))->FindItemByPosition(0);
    EXPECT_EQ(item->GetItemLabel(), "&Preview\tF3");
    EXPECT_TRUE(item->IsChecked());
    EXPECT_TRUE(frame->GetPreviewSplitter()->IsSplit());

    // F3, as the user presses it.
    frame->GetFileListView()->SetFocus();
    // The simulated key goes to whatever window has the focus, so the focus change has to be
    // complete before F3 is sent.
    settle();
    wxUIActionSimulator input;
    input.Char(WXK_F3);
    ASSERT_TRUE(settle_until([&] { return !frame->GetPreviewSplitter()->IsSplit(); }));
    EXPECT_FALSE(item->IsChecked());
    Select("readme.txt");
    // That nothing is loaded cannot be waited for as a condition, so a fixed time passes before
    // the view is checked.
    settle(100);
    EXPECT_EQ(pane->GetView(), View::Empty);

    input.Char(WXK_F3);
    ASSERT_TRUE(settle_until([&] { return frame->GetPreviewSplitter()->IsSplit(); }));
    // No new Select here: showing the pane has to load the row that was selected while it was
    // hidden.
    EXPECT_TRUE(Shows(View::Text, "readme.txt"));
}

// Whether the preview is shown and where its sash stands come back after a restart.
TEST(FramePreviewSettings, ShownAndSashComeBack)
{
    const std::string directory = temp_dir() + "/preview-settings";
    // Settings left by an earlier run would otherwise decide how the first window starts.
    std::filesystem::remove_all(directory);
    const std::string path = directory + "/tarnwick.conf";
    const auto start = [&] {
        // Each start reads the file through a new Settings object, so only what was written to
        // disk can pass from one window to the next. The frame belongs to the toolkit and is ended
        // by Close or Destroy, not by delete.
        auto* frame = new TarnwickFrame(std::make_shared<Settings>(path));
        frame->Show(true);
        settle();
        return frame;
    };
    const auto close = [](TarnwickFrame* frame) {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            // Destroy events of child windows travel up to the frame as well, so the sender is
            // compared. Once true, the flag stays true whatever arrives later.
            destroyed = destroyed || event.GetEventObject() == frame;
            event.Skip();
        });
        // Close only asks for the end; the toolkit deletes the frame later, from the event loop.
        // Waiting for the destroy event keeps the old window from overlapping the next one, and
        // keeps the captured flag alive until it has been set.
        frame->Close(false);
        EXPECT_TRUE(settle_until([&] { return destroyed; }));
    };
    const auto previewItem = [](TarnwickFrame* frame) {
        wxMenuBar* bar = frame->GetMenuBar();
        return bar->GetMenu(static_cast<size_t>(bar->FindMenu("View")))->FindItemByPosition(0);
    };

    TarnwickFrame* frame = start();
    frame->GetPreviewSplitter()->SetSashPosition(180);
    settle();
    close(frame);
    EXPECT_EQ(Settings(path).ReadInt("Preview/Sash", 0, 0, 10000), 180);
    // The fallback is the opposite of the expected value here and in the later check for false, so
    // a missing key cannot pass as a saved one.
    EXPECT_TRUE(Settings(path).ReadBool("Preview/Shown", false));

    frame = start();
    EXPECT_EQ(frame->GetPreviewSplitter()->GetSashPosition(), 180);
    wxCommandEvent hide(wxEVT_MENU, previewItem(frame)->GetId());
    // For a check item the event's integer is the new checked state: 0 hides the preview, and 1
    // shows it further down.
    hide.SetInt(0);
    frame->ProcessWindowEvent(hide);
    EXPECT_FALSE(frame->GetPreviewSplitter()->IsSplit());
    close(frame);
    EXPECT_FALSE(Settings(path).ReadBool("Preview/Shown", true));

    frame = start();
    EXPECT_FALSE(frame->GetPreviewSplitter()->IsSplit());
    EXPECT_FALSE(previewItem(frame)->IsChecked());
    wxCommandEvent show(wxEVT_MENU, previewItem(frame)->GetId());
    show.SetInt(1);
    frame->ProcessWindowEvent(show);
    settle();
    EXPECT_TRUE(frame->GetPreviewSplitter()->IsSplit());
    // This window started with the preview hidden, so 180 has to have survived both in the file
    // and through a run that never showed the sash.
    EXPECT_EQ(frame->GetPreviewSplitter()->GetSashPosition(), 180);
    frame->Destroy();
    settle(5);
}

TEST_F(FramePreviewTest, GameDataTableShowsItsTreeAndCopiesAsJson)
{
    Select("spear.rgd");
    ASSERT_TRUE(Shows(View::GameData, "spear.rgd"));
    GameFileView* view = pane->GetGameFileView();
    ASSERT_TRUE(view->IsShownOnScreen());
    wxTreeListCtrl* tree = view->GetValueTree();
    // The rows are reached by position, in the order of unit_values: health, weapon, upgrades.
    // Column 0 is the key, 1 the type and 2 the value.
    const wxTreeListItem health = tree->GetFirstChild(tree->GetRootItem());
    ASSERT_TRUE(health.IsOk());
    EXPECT_EQ(tree->GetItemText(health, 0), "health");
    EXPECT_EQ(tree->GetItemText(health, 1), "integer");
    EXPECT_EQ(tree->GetItemText(health, 2), "250");
    const wxTreeListItem weapon = tree->GetNextSibling(health);
    EXPECT_EQ(tree->GetItemText(weapon, 1), "table");
    EXPECT_EQ(tree->GetItemText(weapon, 2), "2 entries");
    EXPECT_TRUE(tree->IsExpanded(weapon));
    const wxTreeListItem damage = tree->GetFirstChild(weapon);
    EXPECT_EQ(tree->GetItemText(damage, 0), "damage");
    // The decimal is kept for a whole number, which sets a float apart from an integer such as
    // 250.
    EXPECT_EQ(tree->GetItemText(damage, 2), "12.0");
    const wxTreeListItem upgrades = tree->GetNextSibling(weapon);
    const wxTreeListItem first = tree->GetFirstChild(upgrades);
    // Both entries have the key "upgrade", so only their order tells them apart; the value
    // "shafts" proves that the second was not merged with the first.
    const wxTreeListItem second = tree->GetNextSibling(first);
    EXPECT_EQ(tree->GetItemText(first, 0), "upgrade");
    EXPECT_EQ(tree->GetItemText(second, 0), "upgrade");
    EXPECT_EQ(tree->GetItemText(second, 2), "shafts");
    EXPECT_EQ(pane->GetNote()->GetLabel(), "game data table");

    // The button puts the table's JSON on the clipboard.
    ASSERT_TRUE(view->GetCopyJsonButton()->IsShownOnScreen());
    wxCommandEvent click(wxEVT_BUTTON, view->GetCopyJsonButton()->GetId());
    click.SetEventObject(view->GetCopyJsonButton());
    view->GetCopyJsonButton()->ProcessWindowEvent(click);
    // The expected text comes from the same values the file was written from, with the hashes
    // added and the same flag, false, that make_game_data_file was given for spear.rgd.
    const std::string expected = formats::game_data_json(chunk_test::with_hashes(unit_values, false));
    EXPECT_EQ(view->GameDataJson(), expected);
    wxString copied;
    // If the clipboard cannot be opened, the copied text stays empty and the comparison below
    // fails, so the step is not passed over silently.
    if (wxTheClipboard->Open()) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(copied.utf8_string(), expected);

    // The chunk tree one click away, a data chunk's bytes in hex.
    view->ToggleChunks();
    EXPECT_TRUE(view->ShowsChunks());
    // The button names the view it leads to, so it reads "Values" while the chunks are shown.
    EXPECT_EQ(view->GetChunksButton()->GetLabel(), "Values");
    wxTreeListCtrl* chunks = view->GetChunkTree();
    const wxTreeListItem aegd = chunks->GetFirstChild(chunks->GetRootItem());
    EXPECT_EQ(chunks->GetItemText(aegd, 0), "DATA AEGD");
    EXPECT_EQ(chunks->GetItemText(chunks->GetNextSibling(aegd), 0), "DATA KEYS");
    view->SelectChunk(aegd);
    EXPECT_TRUE(view->GetChunkBytes()->GetValue().StartsWith("00000000  ")) << view->GetChunkBytes()->GetValue();
}

TEST_F(FramePreviewTest, StringTableListsItsEntriesAndTheSearchFiltersThem)
{
    Select("names.ucs");
    ASSERT_TRUE(Shows(View::StringTable, "names.ucs"));
    GameFileView* view = pane->GetGameFileView();
    wxListCtrl* list = view->GetStringList();
    ASSERT_TRUE(list->IsShownOnScreen());
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 0), "1002");
    EXPECT_EQ(list->GetItemText(1, 1), "Shield bearer");
    EXPECT_FALSE(view->GetCopyJsonButton()->IsShown());

    // Typing into the search field filters as it goes, ignoring case.
    view->GetSearch()->SetValue("SPEAR");
    settle();
    // "SPEAR" is found at the start of "Spear thrower" and inside "spearhead"; entry 1002 drops
    // out, and the remaining rows move up to 0 and 1.
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), "Spear thrower");
    EXPECT_EQ(list->GetItemText(1, 1), "spearhead");
    view->GetSearch()->SetValue("1002");
    settle();
    // This text occurs in no entry's string, only in a number, so the search has to cover the
    // first column too.
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "Shield bearer");
    view->GetSearch()->SetValue("");
    settle();
    // An empty search matches everything, so all three entries return.
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(FramePreviewTest, ChunkFileShowsItsTreeAndItsDamage)
{
    Select("model.chunk");
    ASSERT_TRUE(Shows(View::Chunks, "model.chunk"));
    GameFileView* view = pane->GetGameFileView();
    wxTreeListCtrl* chunks = view->GetChunkTree();
    ASSERT_TRUE(chunks->IsShownOnScreen());
    const wxTreeListItem folder = chunks->GetFirstChild(chunks->GetRootItem());
    EXPECT_EQ(chunks->GetItemText(folder, 0), "FOLD MODL");
    EXPECT_EQ(chunks->GetItemText(folder, 4), "model");
    // BODY is the second child of the folder, after HEAD.
    const wxTreeListItem body = chunks->GetNextSibling(chunks->GetFirstChild(folder));
    EXPECT_EQ(chunks->GetItemText(body, 0), "DATA BODY (truncated)");
    // The column gives the size the chunk declares, not the 40 bytes that are there.
    EXPECT_EQ(chunks->GetItemText(body, 2), "400");
    // The offset depends on what stands before BODY, so a change to the folder's name or to HEAD's
    // payload in cut_chunk_file changes the 74 as well.
    EXPECT_EQ(pane->GetNote()->GetLabel(),
              wxString(L"chunk file version 4 \u2014 chunk DATA BODY at offset 74 declares 400 "
                       L"payload bytes where 40 remain"));
    // Another file afterwards leaves nothing of this one behind.
    Select("readme.txt");
    ASSERT_TRUE(Shows(View::Text, "readme.txt"));
    EXPECT_FALSE(chunks->GetFirstChild(chunks->GetRootItem()).IsOk());
}

TEST_F(FramePreviewTest, OlderGameDataTableTakesItsNamesFromTheNameList)
{
    EXPECT_NE(frame->GetMenuBar()->FindMenuItem("View", "Game Data Names..."), wxNOT_FOUND);
    Select("old.rgd");
    ASSERT_TRUE(Shows(View::GameData, "old.rgd"));
    wxTreeListCtrl* tree = pane->GetGameFileView()->GetValueTree();
    // This older table yields no readable key by itself, so the row shows the key's hash until a
    // name list supplies "health".
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem()), 0), "0x2D909FCC");
    EXPECT_EQ(pane->GetNote()->GetLabel(), "game data table (older)");

    // The table shown is read again with the names.
    pane->SetGameDataNames(
        std::make_shared<const formats::name_list>(formats::name_list::parse("health\n")));
    // The table is read again without a new selection, and the old rows may be gone before the new
    // ones arrive, so the first row is checked before its text is read.
    ASSERT_TRUE(settle_until([&] {
        const wxTreeListItem first = tree->GetFirstChild(tree->GetRootItem());
        return pane->GetView() == View::GameData && first.IsOk() &&
               tree->GetItemText(first, 0) == "health";
    }, 10000));
    // The names change only the key column; the value is the same as before.
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem()), 2), "0.5");
    pane->SetGameDataNames(nullptr);
}

TEST_F(FramePreviewTest, AChunkTreeShowsABoundedNumberOfRows)
{
    Select("many.chunk");
    ASSERT_TRUE(Shows(View::Chunks, "many.chunk"));
    wxTreeListCtrl* chunks = pane->GetGameFileView()->GetChunkTree();
    std::size_t rows = 0;
    wxTreeListItem last;
    for (wxTreeListItem item = chunks->GetFirstChild(chunks->GetRootItem()); item.IsOk();
         item = chunks->GetNextSibling(item)) {
        ++rows;
        last = item;
    }
    // The extra row is the notice: of max_chunk_tree_rows + 5 chunks the first max_chunk_tree_rows
    // are listed, and one row counts the other five.
    EXPECT_EQ(rows, preview::max_chunk_tree_rows + 1);
    EXPECT_EQ(chunks->GetItemText(last, 0), "5 more chunks not shown");

    Select("many.rgd");
    ASSERT_TRUE(Shows(View::GameData, "many.rgd"));
    wxTreeListCtrl* values = pane->GetGameFileView()->GetValueTree();
    const wxTreeListItem list = values->GetFirstChild(values->GetRootItem());
    // The list's own row gives the full number of entries, including those without a row.
    EXPECT_EQ(values->GetItemText(list, 2), wxString::Format("%zu entries", preview::max_chunk_tree_rows + 4));
    // The notice stands beside the list, not inside it. The list's row counts towards the limit,
    // so max_chunk_tree_rows - 1 of its max_chunk_tree_rows + 4 values fit and five remain.
    EXPECT_EQ(values->GetItemText(values->GetNextSibling(list), 0), "5 more values not shown");
}

} // namespace
