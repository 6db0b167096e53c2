// Saves pictures of the window with the sample archive open, its texture and its game data table
// previewed, for the README; also checks that the window draws something.
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "preview/image_decoder_path.h"
#include "preview/preview_pane.h"
#include "preview/image_view.h"
#include "preview/texture_page.h"

using namespace gui_test;

namespace {

// The picture as the screen shows it, so that native drawing of every child is included.
wxBitmap Capture(const wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

// The window with the sample open, the file `name` of the directory `dir` (below data)
// selected and previewed as `view`, saved to `path` and checked to draw something.
void CaptureSampleFile(const char* dir, const char* name, PreviewPane::View view,
                       const wxString& path)
{
    const wxString sample = TARNWICK_SOURCE_DIR "/samples/sample.sga";
    // The decoder of this build, as the program finds the one beside it.
    preview::set_image_decoder_path(TARNWICK_DECODER);
    auto* frame = new TarnwickFrame();
    frame->Show(true);
    frame->Raise();
    settle();
    frame->OpenArchive(sample);
    settle();
    const std::shared_ptr<Archive> archive = frame->GetTreeModel()->GetArchive();
    ASSERT_TRUE(archive) << "the sample did not open";

    // Show a directory with several files and preview one, as someone browsing would.
    const void* entry = archive->directories(nullptr).first;
    const void* data = archive->directories(entry).first;
    const void* shown = child_dir(*archive, data, dir);
    frame->GetTreeView()->Expand(item_of(data));
    settle();
    frame->GetTreeView()->Select(item_of(shown));
    // As a click on it tells the window: the list and the path above it follow.
    wxDataViewEvent chosen(wxEVT_DATAVIEW_SELECTION_CHANGED, frame->GetTreeView(), item_of(shown));
    frame->GetTreeView()->ProcessWindowEvent(chosen);
    settle();
    wxDataViewCtrl* list = frame->GetFileListView();
    const wxDataViewItem file =
        frame->GetFileListModel()->FindHandle(file_in(*archive, shown, name));
    list->Select(file);
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list, file);
    list->ProcessWindowEvent(selected);
    EXPECT_TRUE(settle_until([&] { return frame->GetPreviewPane()->GetView() == view; }, 10000));
    if (view == PreviewPane::View::Texture) {
        // The picture itself, not a message in its place.
        const TexturePage* page = frame->GetPreviewPane()->GetTexturePage();
        EXPECT_TRUE(settle_until([&] { return page->GetImageView()->GetBitmap().IsOk(); }, 10000))
            << page->GetProblem()->GetLabel().utf8_string();
    }
    settle(300);

    const wxImage image = Capture(frame).ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); y += 3)
        for (int x = 0; x < image.GetWidth(); x += 3)
            colours.insert((unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 |
                           image.GetBlue(x, y));
    EXPECT_GT(colours.size(), 4u) << "the captured window is blank";

    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path.utf8_string();
    // Off the screen at once: its destruction waits for idle time, and the next capture must
    // not see it.
    frame->Hide();
    frame->Destroy();
    settle(5);
}

wxString ScreenshotPath(const char* variable, const char* default_name)
{
    const char* wanted = std::getenv(variable);
    return wanted ? wxString(wanted) : wxString(TARNWICK_BINARY_DIR "/") + default_name;
}

TEST(Screenshot, WindowWithTheSampleOpen)
{
    CaptureSampleFile("art", "crest.rrtex", PreviewPane::View::Texture,
                      ScreenshotPath("TARNWICK_SCREENSHOT", "screenshot.png"));
}

TEST(Screenshot, WindowWithAGameDataTable)
{
    CaptureSampleFile("units", "spear.rgd", PreviewPane::View::GameData,
                      ScreenshotPath("TARNWICK_GAME_DATA_SCREENSHOT", "screenshot-game-data.png"));
}

} // namespace
