// Chunk-file textures in the preview: the pixels of each mip chosen, read back from the bitmap
// the screen was given, the caption with size, format, mip count and team-colour layers, the
// chunk tree one click away, and textures too large or damaged saying so.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "preview/image_decoder_path.h"
#include "preview/image_view.h"
#include "preview/preview_pane.h"
#include "preview/texture_page.h"
#include "testsupport/texture_writer.h"

using namespace gui_test;
using namespace sga_test;

namespace {

using View = PreviewPane::View;

FileSpec texture_file(const std::string& name, const chunk_test::byte_buffer& content)
{
    FileSpec f = file(name, 0);
    f.content = content;
    f.storage = Storage::zlib;
    f.size.reset();
    f.packed_size.reset();
    return f;
}

// 16 x 8 BC7 of five mips; level L's left half is (2L + 1, 41, 81) and its right half
// (201, 2L + 1, 21), all opaque, so that a mip, and its orientation, show in its pixels.
chunk_test::byte_buffer halves_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = 16;
    spec.height = 8;
    for (unsigned level = 0; level < 5; ++level) {
        const std::uint32_t w = std::max(1u, 16u >> level), h = std::max(1u, 8u >> level);
        const auto v = static_cast<std::uint8_t>(level);
        const auto left = chunk_test::bc7_solid_block(v, 20, 40, 127);
        const auto right = chunk_test::bc7_solid_block(100, v, 10, 127);
        const std::uint32_t across = (w + 3) / 4, down = (h + 3) / 4;
        chunk_test::byte_buffer texels;
        for (std::uint32_t by = 0; by < down; ++by)
            for (std::uint32_t bx = 0; bx < across; ++bx) {
                const auto& block = across == 1 || bx < across / 2 ? left : right;
                texels.insert(texels.end(), block.begin(), block.end());
            }
        spec.levels.push_back(texels);
    }
    return chunk_test::make_rrtex(spec);
}

chunk_test::byte_buffer team_texture()
{
    chunk_test::older_image_spec base;
    base.format = 0;
    base.width = 2;
    base.height = 2;
    base.data = {10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 255, 13, 23, 33, 255};
    return chunk_test::make_wtp(base, {0, 1, 4});
}

// A manifest of 16384 x 16384: within a side, beyond the pixels; its mips' data is not there.
chunk_test::byte_buffer oversized_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = 16384;
    spec.levels.resize(3);
    return chunk_test::make_rrtex(spec);
}

// The texture with 10,050 empty chunks after it: more than the chunk tree shows.
chunk_test::byte_buffer many_chunks_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = 4;
    spec.levels.push_back(chunk_test::bc7_solid_block(1, 2, 3, 4));
    std::vector<chunk_test::chunk_spec> chunks{
        chunk_test::rrtex_tree(chunk_test::make_rrtex_chunks(spec))};
    chunks.resize(1 + 10050, chunk_test::data_chunk("PADD", 1, {}));
    return chunk_test::make_chunk_file(chunks, 4);
}

ArchiveSpec textures_spec()
{
    chunk_test::byte_buffer cut = halves_texture();
    cut.resize(cut.size() - 40);
    DirSpec dir{
        .name = "textures",
        .files = {texture_file("halves.rrtex", halves_texture()),
                  texture_file("team.wtp", team_texture()),
                  texture_file("oversized.rrtex", oversized_texture()),
                  texture_file("cut.rrtex", cut),
                  texture_file("many.rrtex", many_chunks_texture())},
    };
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = {.dirs = {dir}}}}};
}

class FrameTextureTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        preview::set_image_decoder_path(TARNWICK_DECODER);
        frame->ShowArchive(open_spec(textures_spec()));
        settle();
        pane = frame->GetPreviewPane();
        ASSERT_NE(pane, nullptr);
        page = pane->GetTexturePage();
    }

    void Select(const std::string& name)
    {
        if (!select_row(*frame, name))
            FAIL() << "no row " << name;
    }

    bool ShowsTexture(const std::string& name)
    {
        return settle_until([&] {
            return pane->GetView() == View::Texture &&
                   pane->GetFacts()->GetLabel().StartsWith(wxString::FromUTF8(name));
        }, 10000);
    }

    // Chooses `mip` in the list as the user would, and waits until its picture is shown.
    void ChooseMip(unsigned mip, const wxSize& size)
    {
        wxChoice* choice = page->GetMipChoice();
        choice->SetSelection(static_cast<int>(mip));
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(static_cast<int>(mip));
        choice->ProcessWindowEvent(event);
        ASSERT_TRUE(settle_until([&] { return Shown().GetSize() == size; }, 10000))
            << "mip " << mip;
    }

    wxImage Shown() const
    {
        const wxBitmap& bitmap = page->GetImageView()->GetBitmap();
        return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    }

    PreviewPane* pane = nullptr;
    TexturePage* page = nullptr;
};

void ExpectPixel(const wxImage& image, int x, int y, unsigned r, unsigned g, unsigned b)
{
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    EXPECT_EQ(image.GetRed(x, y), r);
    EXPECT_EQ(image.GetGreen(x, y), g);
    EXPECT_EQ(image.GetBlue(x, y), b);
    if (image.HasAlpha()) {
        EXPECT_EQ(image.GetAlpha(x, y), 255);
    }
}

TEST_F(FrameTextureTest, EachMipShowsItsOwnPixels)
{
    Select("halves.rrtex");
    ASSERT_TRUE(ShowsTexture("halves.rrtex"));
    EXPECT_EQ(page->GetCaption()->GetLabel(), wxString::FromUTF8("16 \u00D7 8, BC7, 5 mips"));
    ASSERT_EQ(page->GetMipChoice()->GetCount(), 5u);
    EXPECT_EQ(page->GetMipChoice()->GetSelection(), 0);
    EXPECT_EQ(page->GetMipChoice()->GetString(4), wxString::FromUTF8("4: 1 \u00D7 1"));
    ASSERT_TRUE(settle_until([&] { return Shown().GetSize() == wxSize(16, 8); }, 10000));
    wxImage shown = Shown();
    ExpectPixel(shown, 1, 1, 1, 41, 81);
    ExpectPixel(shown, 14, 6, 201, 1, 21);

    ChooseMip(1, wxSize(8, 4));
    shown = Shown();
    ExpectPixel(shown, 0, 0, 3, 41, 81);
    ExpectPixel(shown, 7, 3, 201, 3, 21);
    EXPECT_EQ(page->GetCaption()->GetLabel(),
              wxString::FromUTF8("16 \u00D7 8, BC7, 5 mips, showing mip 1 (8 \u00D7 4)"));

    ChooseMip(4, wxSize(1, 1));
    ExpectPixel(Shown(), 0, 0, 9, 41, 81);
    ChooseMip(0, wxSize(16, 8));
    ExpectPixel(Shown(), 15, 0, 201, 1, 21);
}

TEST_F(FrameTextureTest, TheChunkTreeIsOneClickAway)
{
    Select("halves.rrtex");
    ASSERT_TRUE(ShowsTexture("halves.rrtex"));
    wxButton* button = page->GetChunksButton();
    EXPECT_EQ(button->GetLabel(), "Show Chunks");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    settle();
    ASSERT_TRUE(page->IsShowingChunks());
    EXPECT_EQ(button->GetLabel(), "Show Picture");

    wxTreeCtrl* tree = page->GetChunkTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(top.IsOk());
    EXPECT_TRUE(tree->GetItemText(top).StartsWith("FOLD TSET  v1  "));
    // TSET holds DATA DATA and FOLD TXTR; TXTR holds FOLD DXTC; DXTC holds TMAN and TDAT.
    wxTreeItemIdValue inner;
    const wxTreeItemId data = tree->GetFirstChild(top, inner);
    const wxTreeItemId txtr = tree->GetNextChild(top, inner);
    EXPECT_EQ(tree->GetItemText(data), "DATA DATA  v4  0 bytes");
    EXPECT_TRUE(tree->GetItemText(txtr).EndsWith("ui\\icons\\sample_icon"));
    wxTreeItemIdValue deeper;
    const wxTreeItemId dxtc = tree->GetFirstChild(txtr, deeper);
    EXPECT_EQ(tree->GetChildrenCount(dxtc, false), 2u);

    button->ProcessWindowEvent(click);
    settle();
    EXPECT_FALSE(page->IsShowingChunks());
    EXPECT_EQ(Shown().GetSize(), wxSize(16, 8));
}

TEST_F(FrameTextureTest, TheChunkTreeShowsTenThousandChunksAndCountsTheRest)
{
    Select("many.rrtex");
    ASSERT_TRUE(ShowsTexture("many.rrtex"));
    wxButton* button = page->GetChunksButton();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    settle();
    wxTreeCtrl* tree = page->GetChunkTree();
    // TSET and its 5 chunks, 9,994 padding chunks, and the line that counts the rest.
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), true), 10001u);
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(tree->GetRootItem())),
              "56 more chunks not shown");
}

TEST_F(FrameTextureTest, TeamColourTexturesListTheirLayers)
{
    Select("team.wtp");
    ASSERT_TRUE(ShowsTexture("team.wtp"));
    EXPECT_EQ(page->GetCaption()->GetLabel(),
              wxString::FromUTF8("2 \u00D7 2, BGRA 32-bit, 1 mip; team-colour layers: primary, "
                                 "secondary, eyes"));
    ASSERT_TRUE(settle_until([&] { return Shown().GetSize() == wxSize(2, 2); }, 10000));
    // The data's first row is the bottom of the picture.
    ExpectPixel(Shown(), 0, 1, 30, 20, 10);
    ExpectPixel(Shown(), 1, 0, 33, 23, 13);
}

TEST_F(FrameTextureTest, TooLargeAndDamagedTexturesSayWhy)
{
    Select("oversized.rrtex");
    ASSERT_TRUE(ShowsTexture("oversized.rrtex"));
    EXPECT_EQ(page->GetCaption()->GetLabel(),
              wxString::FromUTF8("16384 \u00D7 16384, BC7, 3 mips"));
    EXPECT_FALSE(page->GetImageView()->GetBitmap().IsOk());
    EXPECT_EQ(page->GetProblem()->GetLabel(),
              "Mip 0 is 16384 x 16384 pixels, too large to show: the limit is 16384 pixels a "
              "side and 16 megapixels");
    EXPECT_TRUE(page->GetProblem()->IsShownOnScreen());
    EXPECT_EQ(page->GetMipChoice()->GetCount(), 3u);

    Select("cut.rrtex");
    ASSERT_TRUE(settle_until([&] {
        return pane->GetView() == View::Message &&
               pane->GetFacts()->GetLabel().StartsWith("cut.rrtex");
    }, 10000));
    EXPECT_TRUE(pane->GetMessage()->GetLabel().StartsWith("The texture cannot be shown: "))
        << pane->GetMessage()->GetLabel();

    // The window is unharmed: the good texture shows after them.
    Select("halves.rrtex");
    ASSERT_TRUE(ShowsTexture("halves.rrtex"));
    ASSERT_TRUE(settle_until([&] { return Shown().GetSize() == wxSize(16, 8); }, 10000));
}

} // namespace
