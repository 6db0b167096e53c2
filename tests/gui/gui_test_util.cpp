// Helpers of the window tests.
#include "gui_test_util.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/tarnwick_frame.h"
#include "extract/destination_choice.h"
#include "archive/open_archive.h"
#include "io/memory_file.h"

namespace gui_test {

std::shared_ptr<Archive> open_spec(const sga_test::ArchiveSpec& recipe)
{
    return open_archive(make_memory_file(sga_test::build_archive(recipe).bytes));
}

namespace {

// Removed with everything in it when the test program ends.
struct TempDir {
    TempDir()
    {
        // The six X's are the part mkdtemp overwrites in place, so the call gets the string's own
        // writable buffer and path holds the real directory name afterwards.
        path = testing::TempDir() + "tarnwick-gui-XXXXXX";
        if (mkdtemp(path.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory");
    }
    ~TempDir()
    {
        // The error code overload reports trouble through its argument, so a directory that cannot
        // be removed does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

const std::string& temp_dir()
{
    // Made on the first call, which main causes through config_home() before any test runs, and
    // removed at normal program exit; the returned reference stays good until then.
    static const TempDir dir;
    return dir.path;
}

std::string config_home() { return temp_dir() + "/config"; }

std::string data_home() { return temp_dir() + "/data"; }

std::string write_archive(const sga_test::ArchiveSpec& recipe, const std::string& file_name)
{
    const std::string path = temp_dir() + "/" + file_name;
    sga_test::write_file(path, sga_test::build_archive(recipe));
    return path;
}

sga_test::FileSpec file(const std::string& name, std::uint32_t size,
                        std::uint32_t modification_time)
{
    sga_test::FileSpec f;
    f.name = name;
    // Filler content: a size of 3 gives "xxx", and 0 gives an empty file.
    f.content.assign(size, static_cast<unsigned char>('x'));
    f.modification_time = modification_time;
    return f;
}

namespace {

// Returns the handle of the first item whose name matches exactly. Names are compared by their
// length, so they need no terminator. A miss throws instead of giving null, because null as a
// parent stands for the root.
const void* find_named(const Archive& archive, const item_range& items, std::string_view name)
{
    for (std::uint32_t i = 0; i < items.count; ++i) {
        const range<const char*> n = archive.name(items.at(i));
        if (std::string_view(n.begin, n.length()) == name)
            return items.at(i);
    }
    throw std::runtime_error("no item named " + std::string(name));
}

} // namespace

const void* child_dir(const Archive& archive, const void* parent, std::string_view name)
{
    return find_named(archive, archive.directories(parent), name);
}

const void* file_in(const Archive& archive, const void* directory, std::string_view name)
{
    return find_named(archive, archive.files(directory), name);
}

bool select_row(TarnwickFrame& frame, const std::string& name)
{
    wxDataViewCtrl* list = frame.GetFileListView();
    ArchiveFileListModel* model = frame.GetFileListModel();
    for (unsigned int row = 0; row < model->GetCount(); ++row) {
        const wxDataViewItem item = model->GetItem(row);
        if (value_of(*model, item, 0) != name)
            continue;
        // The list takes several rows; a click on one selects that one alone.
        list->UnselectAll();
        list->Select(item);
        // Select() from code sends no selection event, so one is made by hand. It is handled
        // before the function returns, so the frame has already reacted by then.
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, item);
        list->ProcessWindowEvent(event);
        return true;
    }
    return false;
}

wxString value_of(const wxDataViewModel& model, const wxDataViewItem& item, unsigned int col)
{
    wxVariant value;
    model.GetValue(value, item, col);
    return value.GetString();
}

wxPoint row_point(const wxDataViewCtrl* view, const void* item)
{
    const wxRect rect = view->GetItemRect(item_of(item), view->GetColumn(0));
    // A cell at x 0, y 48 with height 24 gives the point (20, 60) in the view, which is then moved
    // to screen coordinates.
    return view->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
}

void right_click(const wxPoint& at)
{
    wxUIActionSimulator input;
    input.MouseMove(at);
    settle(20);
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    settle(50);
}

// The handler stays bound to the owner, so a second call on the same window would send the keys
// twice for each menu.
void choose_first_menu_item(wxWindow* owner, std::function<void(const wxMenu&)> seen)
{
    owner->Bind(wxEVT_MENU_OPEN, [owner, seen = std::move(seen)](wxMenuEvent& event) {
        if (seen)
            seen(*event.GetMenu());
        // The open event arrives before the menu can take keys, so the key presses are queued to
        // run once it is up.
        owner->CallAfter([] {
            wxUIActionSimulator input;
            input.Char(WXK_DOWN);
            input.Char(WXK_RETURN);
        });
        event.Skip();
    });
}

void settle(int ms)
{
    wxStopWatch watch;
    // At least one full round runs even when ms is 0. The idle step also matters, since destroyed
    // windows are deleted there.
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (watch.Time() < ms);
}

bool settle_until(const std::function<bool()>& done, int ms)
{
    wxStopWatch watch;
    while (!done()) {
        // The condition is asked once more at the deadline, so a change made during the last
        // settling still counts. It may be called many times and should have no side effects.
        if (watch.Time() >= ms)
            return done();
        settle(5);
    }
    return true;
}

long go_to_only_result_by_keys(TarnwickFrame& frame, const std::string& typed, int bound_ms)
{
    ArchiveFileListModel& model = *frame.GetFileListModel();
    wxDataViewCtrl* list = frame.GetFileListView();
    wxUIActionSimulator input;
    list->SetFocus();
    settle();
    input.Char('F', wxMOD_CONTROL);
    if (!settle_until([&] { return wxWindow::FindFocus() == frame.GetSearchField(); }))
        return -1;
    input.Text(typed.c_str());
    // The count alone is not enough, as an ordinary directory may also list a single file.
    if (!settle_until([&] { return model.IsShowingResults() && model.GetCount() == 1; }, bound_ms))
        return -1;
    wxStopWatch watch;
    input.Char(WXK_RETURN); // into the results
    if (!settle_until([&] { return wxWindow::FindFocus() == list; }, bound_ms))
        return -1;
    input.Char(WXK_RETURN); // to the result
    if (!settle_until([&] { return !model.IsShowingResults(); }, bound_ms))
        return -1;
    return watch.Time();
}

std::vector<const void*> first_directories(const Archive& archive, unsigned levels)
{
    // With levels 3 the chain has four handles: the entry point at index 0, then three
    // directories. Each directory passed through must have a sub-directory, as no count is
    // checked.
    std::vector<const void*> chain{archive.directories(nullptr).first};
    while (chain.size() < levels + 1)
        chain.push_back(archive.directories(chain.back()).first);
    return chain;
}

// The checks do not stop at a failure, so one call reports every mismatch. Values in levels are
// indexes into chain, 0 being its first directory, and must be below its size.
void expect_shown_at(TarnwickFrame& frame, const std::vector<const void*>& chain, const void* file,
                     std::initializer_list<unsigned> levels)
{
    ArchiveFileListModel& model = *frame.GetFileListModel();
    wxDataViewCtrl* list = frame.GetFileListView();
    EXPECT_EQ(model.GetDirectory(), chain.back());
    EXPECT_EQ(frame.GetTreeView()->GetSelection().GetID(), chain.back());
    EXPECT_EQ(model.GetHandle(list->GetSelection()), file);
    EXPECT_EQ(wxWindow::FindFocus(), list);
    for (const unsigned level : levels)
        EXPECT_TRUE(frame.GetTreeView()->IsExpanded(item_of(chain[level]))) << "level " << level;
}

void FrameTest::SetUp()
{
    // A finished extraction elsewhere in the run would change the proposals.
    RememberExtractDirectory(wxString());
    frame = new TarnwickFrame();
    frame->Show(true);
    settle();
}

void FrameTest::TearDown()
{
    // Destroy() only schedules the deletion; settling gives it the idle time it needs before the
    // next test makes its own frame.
    frame->Destroy();
    settle(5);
}

} // namespace gui_test
