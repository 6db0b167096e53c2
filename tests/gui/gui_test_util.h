// Shared pieces of the window tests: archives from tree descriptions, event settling, dialogs.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>

#include "archive/archive.h"
#include "testsupport/sga_writer.h"

// Modal dialogs answered by wxTEST_DIALOG report unmet or unexpected dialogs as test failures.
#include "modal_testing.h"

class TarnwickFrame;
class wxMenu;

namespace gui_test {

// What a message box said, filled in when it is shown.
struct MessageBoxSeen {
    bool shown = false;
    wxString message;
    wxString caption;
    long style = 0;
};

class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
public:
    explicit ExpectMessageBox(MessageBoxSeen& seen) : m_seen(&seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_seen->shown = true;
        m_seen->message = dialog->GetMessage();
        m_seen->caption = dialog->GetCaption();
        m_seen->style = dialog->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    MessageBoxSeen* m_seen;
};

std::shared_ptr<Archive> open_spec(const sga_test::ArchiveSpec& recipe);

// A fresh directory for this test program's files, made once.
const std::string& temp_dir();
// The XDG config and data directories of the tests, inside temp_dir().
std::string config_home();
std::string data_home();
// Writes the archive under temp_dir() and returns its path.
std::string write_archive(const sga_test::ArchiveSpec& recipe, const std::string& file_name);

sga_test::FileSpec file(const std::string& name, std::uint32_t size,
                        std::uint32_t modification_time = 0);

// The sub-directory (or entry point, under the root) and the file of that name; throw if none.
const void* child_dir(const Archive& archive, const void* parent, std::string_view name);
const void* file_in(const Archive& archive, const void* directory, std::string_view name);

inline wxDataViewItem item_of(const void* handle)
{
    return wxDataViewItem(const_cast<void*>(handle));
}

wxString value_of(const wxDataViewModel& model, const wxDataViewItem& item, unsigned int col);

// Selects the file list's row named `name` alone, as a click would, selection event included;
// false when the list has no such row.
bool select_row(TarnwickFrame& frame, const std::string& name);

// The screen point a little inside the first column of `item`'s row, where a click lands on it.
wxPoint row_point(const wxDataViewCtrl* view, const void* item);
// A right click at `at` on the screen, the pointer moved there first.
void right_click(const wxPoint& at);
// Every menu that `owner` pops up is noted by `seen` (when given), then its first item chosen
// with the keyboard, as a user would.
void choose_first_menu_item(wxWindow* owner, std::function<void(const wxMenu&)> seen = {});

// Lets the toolkit and the X server deliver what is pending, for at least `ms` milliseconds.
void settle(int ms = 30);
// Settles until `done` holds or `ms` milliseconds have passed; returns the last answer.
bool settle_until(const std::function<bool()>& done, int ms = 2000);

// A generous bound for going to a result thousands of levels down: it takes a few seconds, and
// several times that under the sanitizers, whose allocator the toolkit's row lookups lean on.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr long deep_go_to_bound_ms = 150000;
#else
inline constexpr long deep_go_to_bound_ms = 30000;
#endif

// Finds `typed` by keys as a user does (Ctrl+F, the text) and goes to the only result with Enter
// twice. Returns the milliseconds from the first Enter until the list shows the result's
// directory again, or -1 when something did not happen within `bound_ms` for each step.
long go_to_only_result_by_keys(TarnwickFrame& frame, const std::string& typed, int bound_ms);

// The entry point and the first sub-directory of each directory below it, `levels` deep.
std::vector<const void*> first_directories(const Archive& archive, unsigned levels);
// The window shows the last directory of `chain` selected in the tree with `file` selected in the
// list, and the directories of `chain` at `levels` are expanded.
void expect_shown_at(TarnwickFrame& frame, const std::vector<const void*>& chain, const void* file,
                     std::initializer_list<unsigned> levels);

// A shown main window, destroyed after the test.
class FrameTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TarnwickFrame* frame = nullptr;
};

} // namespace gui_test
