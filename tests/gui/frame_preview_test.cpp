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
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "app/settings.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "preview/image_decoder_path.h"
#include "preview/image_view.h"
#include "preview/preview_pane.h"
#include "testsupport/dds_writer.h"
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
    image.InitAlpha();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool left = x < 4;
            image.SetRGB(x, y, left ? 255 : 0, 0, left ? 0 : 255);
            image.SetAlpha(x, y, left ? 255 : 0);
        }
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    byte_buffer bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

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
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
    return bytes;
}

// One directory with a file of every kind the preview tells apart.
ArchiveSpec preview_spec()
{
    // 8x8 DXT textures: red, green / blue, white blocks; DXT5's white block half transparent.
    const std::vector<SolidBlock> blocks = {
        {rgb565_red}, {rgb565_green}, {rgb565_blue}, {rgb565_white, 0x80}};
    byte_buffer damaged = make_dds("DXT5", 64, 64, std::vector<SolidBlock>(256, {rgb565_red}));
    damaged.resize(1000);
    const byte_buffer png = half_red_png();
    byte_buffer bc7 = make_dds("DXT5", 4, 4, {{rgb565_red}});
    bc7[84 + 3] = '0'; // "DX10"
    bc7[84 + 2] = '1';
    bc7.insert(bc7.begin() + 128, 20, 0);
    put_u32(bc7, 128, 98);
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("S\0t\0r\0i\0n\0g\0", 12);
    DirSpec dir{
        .name = "mixed",
        .files =
            {
                content_file("readme.txt", to_bytes("First line\nSecond line \xC3\xA9\n")),
                content_file("strings.ucs", to_bytes(utf16)),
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

class FramePreviewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        preview::set_image_decoder_path(TARNWICK_DECODER);
        frame->ShowArchive(open_spec(preview_spec()));
        settle();
        pane = frame->GetPreviewPane();
        ASSERT_NE(pane, nullptr);
    }

    // Selects the row of `name` as a click would, selection event included.
    void Select(const std::string& name)
    {
        wxDataViewCtrl* list = frame->GetFileListView();
        ArchiveFileListModel* model = frame->GetFileListModel();
        for (unsigned int row = 0; row < model->GetCount(); ++row) {
            const wxDataViewItem item = model->GetItem(row);
            if (value_of(*model, item, 0) != name)
                continue;
            // The list takes several rows; a click on one selects that one alone.
            list->UnselectAll();
            list->Select(item);
            wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, item);
            list->ProcessWindowEvent(event);
            return;
        }
        FAIL() << "no row " << name;
    }

    bool Shows(View view, const std::string& name)
    {
        return settle_until([&] {
            return pane->GetView() == view &&
                   pane->GetFacts()->GetLabel().StartsWith(wxString::FromUTF8(name));
        }, 10000);
    }

    wxImage ShownImage() const { return pane->GetImageView()->GetBitmap().ConvertToImage(); }

    // The good PNG, shown with its red left half.
    void ExpectPictureShown()
    {
        ASSERT_TRUE(Shows(View::Image, "picture.png"));
        const wxImage shown = ShownImage();
        ASSERT_EQ(shown.GetSize(), wxSize(8, 8));
        EXPECT_EQ(shown.GetRed(1, 1), 255);
        EXPECT_EQ(shown.GetAlpha(1, 1), 255);
    }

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
    EXPECT_EQ(pane->GetFacts()->GetLabel().BeforeFirst(','),
              "readme.txt    26 bytes");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().Contains(", stored"));

    Select("strings.ucs");
    ASSERT_TRUE(Shows(View::Text, "strings.ucs"));
    EXPECT_EQ(pane->GetTextView()->GetText(), "String");
    EXPECT_EQ(pane->GetNote()->GetLabel(), "UTF-16LE text");

    // Only the first mebibyte of a large text is read.
    Select("huge.txt");
    ASSERT_TRUE(Shows(View::Text, "huge.txt"));
    EXPECT_EQ(pane->GetTextView()->GetLength(), 1 << 20);
    EXPECT_EQ(pane->GetNote()->GetLabel(), "Showing the first 1 MiB as UTF-8 text");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().Contains(", compressed"));

    // Several rows selected: no one file to show.
    wxDataViewCtrl* list = frame->GetFileListView();
    const wxDataViewItem readme = frame->GetFileListModel()->GetItem(0);
    list->Select(readme);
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
        EXPECT_EQ(pane->GetImageCaption()->GetLabel(), wxString::FromUTF8(c.caption));
        const wxImage shown = ShownImage();
        ASSERT_EQ(shown.GetSize(), wxSize(8, 8));
        ASSERT_TRUE(shown.HasAlpha());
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
    // At the window's first size the ASCII column is in view, or the view scrolls to it.
    const wxString line = hex->GetLineText(0);
    EXPECT_TRUE(settle_until([&] {
        const int shown = hex->TextWidth(wxSTC_STYLE_DEFAULT, line) * (10 + hex->GetZoom()) / 10;
        return shown <= hex->GetClientSize().x ||
               hex->GetScrollWidth() >= hex->TextWidth(wxSTC_STYLE_DEFAULT, line);
    })) << "zoom " << hex->GetZoom() << ", scroll width " << hex->GetScrollWidth();
    EXPECT_GE(hex->GetScrollWidth(), hex->TextWidth(wxSTC_STYLE_DEFAULT, line));
    // In a narrow window the facts wrap within the pane rather than lose their end, and the
    // hex takes a smaller font towards its ASCII column.
    const wxSize before = frame->GetSize();
    frame->SetSize(wxSize(520, before.y));
    EXPECT_TRUE(settle_until([&] { return pane->GetFacts()->GetLabel().Contains("\n"); }))
        << pane->GetFacts()->GetLabel();
    EXPECT_LE(pane->GetFacts()->GetSize().x, pane->GetClientSize().x);
    EXPECT_TRUE(settle_until([&] { return hex->GetZoom() < 0; })) << hex->GetZoom();
    frame->SetSize(before);

    for (int click = 0; click < 3; ++click) {
        wxCommandEvent press(wxEVT_BUTTON, pane->GetShowMoreButton()->GetId());
        press.SetEventObject(pane->GetShowMoreButton());
        pane->GetShowMoreButton()->ProcessWindowEvent(press);
    }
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
    const Case cases[] = {
        {"broken.dds", "The texture is damaged: its pixels are cut short"},
        {"cut.png", "The image is damaged: its PNG data cannot be decoded"},
        {"bc7.dds", "Textures in the format BC7 cannot be previewed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    const std::string crasher = temp_dir() + "/crashing-decoder-" + std::to_string(getpid());
    std::ofstream(crasher) << "#!/bin/sh\nkill -SEGV $$\n";
    chmod(crasher.c_str(), 0700);
    preview::set_image_decoder_path(crasher);
    Select("picture.png");
    ASSERT_TRUE(Shows(View::Message, "picture.png"));
    EXPECT_EQ(pane->GetMessage()->GetLabel(), "This image could not be decoded");

    preview::set_image_decoder_path(TARNWICK_DECODER);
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
        wxYield();
        Select("blocks5.dds");
        Select("huge.txt");
    }
    Select("readme.txt");
    ASSERT_TRUE(Shows(View::Text, "readme.txt"));
    // Nothing older arrives afterwards and replaces it.
    settle(500);
    EXPECT_EQ(pane->GetView(), View::Text);
    EXPECT_EQ(pane->GetTextView()->GetLineText(0), "First line");
    EXPECT_TRUE(pane->GetFacts()->GetLabel().StartsWith("readme.txt"));
}

TEST_F(FramePreviewTest, ViewPreviewTogglesThePaneAndNothingIsReadWhileHidden)
{
    wxMenuBar* bar = frame->GetMenuBar();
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
    settle();
    wxUIActionSimulator input;
    input.Char(WXK_F3);
    ASSERT_TRUE(settle_until([&] { return !frame->GetPreviewSplitter()->IsSplit(); }));
    EXPECT_FALSE(item->IsChecked());
    Select("readme.txt");
    settle(100);
    EXPECT_EQ(pane->GetView(), View::Empty);

    input.Char(WXK_F3);
    ASSERT_TRUE(settle_until([&] { return frame->GetPreviewSplitter()->IsSplit(); }));
    EXPECT_TRUE(Shows(View::Text, "readme.txt"));
}

// Whether the preview is shown and where its sash stands come back after a restart.
TEST(FramePreviewSettings, ShownAndSashComeBack)
{
    const std::string directory = temp_dir() + "/preview-settings";
    std::filesystem::remove_all(directory);
    const std::string path = directory + "/tarnwick.conf";
    const auto start = [&] {
        auto* frame = new TarnwickFrame(std::make_shared<Settings>(path));
        frame->Show(true);
        settle();
        return frame;
    };
    const auto close = [](TarnwickFrame* frame) {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            destroyed = destroyed || event.GetEventObject() == frame;
            event.Skip();
        });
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
    EXPECT_TRUE(Settings(path).ReadBool("Preview/Shown", false));

    frame = start();
    EXPECT_EQ(frame->GetPreviewSplitter()->GetSashPosition(), 180);
    wxCommandEvent hide(wxEVT_MENU, previewItem(frame)->GetId());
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
    EXPECT_EQ(frame->GetPreviewSplitter()->GetSashPosition(), 180);
    frame->Destroy();
    settle(5);
}

} // namespace
