// Saves a picture of the window with the sample archive open and its texture previewed, for the
// README; also checks that the window draws something.
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "preview/preview_pane.h"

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

TEST(Screenshot, WindowWithTheSampleOpen)
{
    const wxString sample = TARNWICK_SOURCE_DIR "/samples/sample.sga";
    const char* wanted = std::getenv("TARNWICK_SCREENSHOT");
    const wxString path = wanted ? wxString(wanted) : wxString(TARNWICK_BINARY_DIR "/screenshot.png");

    auto* frame = new TarnwickFrame();
    frame->Show(true);
    frame->Raise();
    settle();
    frame->OpenArchive(sample);
    settle();
    const std::shared_ptr<Archive> archive = frame->GetTreeModel()->GetArchive();
    ASSERT_TRUE(archive) << "the sample did not open";

    // Show a directory with several files and preview its texture, as someone browsing would.
    const void* entry = archive->directories(nullptr).first;
    const void* data = archive->directories(entry).first;
    const void* art = child_dir(*archive, data, "art");
    frame->GetTreeView()->Expand(item_of(data));
    settle();
    frame->GetTreeView()->Select(item_of(art));
    // As a click on it tells the window: the list and the path above it follow.
    wxDataViewEvent chosen(wxEVT_DATAVIEW_SELECTION_CHANGED, frame->GetTreeView(), item_of(art));
    frame->GetTreeView()->ProcessWindowEvent(chosen);
    settle();
    wxDataViewCtrl* list = frame->GetFileListView();
    const wxDataViewItem crest =
        frame->GetFileListModel()->FindHandle(file_in(*archive, art, "crest.dds"));
    list->Select(crest);
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list, crest);
    list->ProcessWindowEvent(selected);
    EXPECT_TRUE(settle_until(
        [&] { return frame->GetPreviewPane()->GetView() == PreviewPane::View::Image; }, 10000));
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
    frame->Destroy();
    settle(5);
}

} // namespace
