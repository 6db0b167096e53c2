// Edit > Find in Files in the real window: the rows as they come, going from a row to its file
// and its preview by keys and by a double click, a newer search replacing an older one that
// still runs, many archives as one, and the window closing while a search runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/stc/stc.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "app/content_result_list.h"
#include "app/content_search_controller.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "merged/merged_archive.h"
#include "preview/preview_pane.h"
#include "testsupport/zeros_stream.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;

namespace {

FileSpec text_file(const std::string& name, const std::string& content)
{
    return FileSpec{.name = name,
                    .content = sga_test::byte_buffer(content.begin(), content.end()),
                    .storage = Storage::zlib};
}

// Main > {top.txt, data > {notes.txt, scripts > {ai.lua}}}
ArchiveSpec text_spec()
{
    DirSpec scripts{.name = "scripts",
                    .files = {text_file("ai.lua", "local x = 1\n\t-- find the Needle here\n")}};
    DirSpec data{.name = "data",
                 .files = {text_file("notes.txt", "a needle\nnone\nanother needle\n")},
                 .dirs = {scripts}};
    return ArchiveSpec{.version = 7,
                       .entry_points = {{.name = "Main",
                                         .root = {.files = {text_file("top.txt", "top")},
                                                  .dirs = {data}}}}};
}

ArchiveSpec slow_spec(int count)
{
    return ArchiveSpec{.version = 7,
                       .entry_points = {{.name = "Slow", .root = sga_test::slow_search_tree(count)}}};
}

class FrameFindInFilesTest : public FrameTest {
protected:
    void Show(const ArchiveSpec& wanted)
    {
        frame->Raise();
        frame->ShowArchive(open_spec(wanted));
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        search = &frame->GetContentSearch();
    }

    // Every row as "path|line|text".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (long row = 0; row < static_cast<long>(search->GetRowCount()); ++row)
            rows.push_back((search->GetCellText(row, 0) + "|" + search->GetCellText(row, 1) + "|" +
                            search->GetCellText(row, 2))
                               .utf8_string());
        return rows;
    }

    bool Finished() { return settle_until([&] { return !search->IsSearching(); }, 30000); }

    // Ctrl+Shift+F in the main window, then `text` typed and Enter.
    void FindByKeys(const std::string& text)
    {
        wxUIActionSimulator input;
        frame->GetFileListView()->SetFocus();
        settle();
        input.Char('F', wxMOD_CONTROL | wxMOD_SHIFT);
        ASSERT_TRUE(settle_until([&] {
            return search->GetWindow() && search->GetWindow()->IsShown() &&
                   wxWindow::FindFocus() == search->GetTextField();
        })) << "the window did not take the keyboard";
        input.Text(text.c_str());
        ASSERT_TRUE(settle_until([&] { return search->GetTextField()->GetValue() == text; }));
        input.Char(WXK_RETURN);
        settle();
    }

    // The preview shows `file`, with text that holds `content`.
    bool Previews(const void* file, const wxString& content)
    {
        PreviewPane* pane = frame->GetPreviewPane();
        return settle_until([&] {
            return pane->GetItem() == file && pane->GetView() == PreviewPane::View::Text &&
                   pane->GetTextView()->GetText().Contains(content);
        }, 10000);
    }

    const void* Selected() const
    {
        return frame->GetFileListModel()->GetHandle(frame->GetFileListView()->GetSelection());
    }

    std::shared_ptr<Archive> archive;
    ContentSearchController* search = nullptr;
};

TEST_F(FrameFindInFilesTest, RowsGoToTheirFileAndItsPreview)
{
    Show(text_spec());
    FindByKeys("needle");
    ASSERT_TRUE(Finished());
    // Case counts until it is ignored; rows in archive order, the text without its indent.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Main/data/notes.txt|1|a needle",
                                                "Main/data/notes.txt|3|another needle"}));
    EXPECT_EQ(search->GetStatusText(), "2 matches in 1 of 3 files");

    search->GetPatternField()->SetValue("*.lua");
    search->StartSearch("NEEDLE", "*.lua", true);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Main/data/scripts/ai.lua|2|-- find the Needle here"}));
    EXPECT_EQ(search->GetStatusText(), "1 match in 1 of 1 file");

    // Down from the text into the rows, Enter on the row: the file's directory, the file
    // selected, its content previewed.
    search->StartSearch("needle", "", true);
    ASSERT_TRUE(Finished());
    ASSERT_EQ(search->GetRowCount(), 3u);
    const void* main = child_dir(*archive, nullptr, "Main");
    const void* data = child_dir(*archive, main, "data");
    const void* scripts = child_dir(*archive, data, "scripts");
    wxUIActionSimulator input;
    search->GetTextField()->SetFocus();
    settle();
    input.Char(WXK_DOWN);
    settle();
    input.Char(WXK_DOWN);
    settle();
    input.Char(WXK_DOWN);
    settle();
    input.Char(WXK_RETURN);
    const void* lua = file_in(*archive, scripts, "ai.lua");
    ASSERT_TRUE(Previews(lua, "find the Needle here"));
    EXPECT_EQ(frame->GetFileListModel()->GetDirectory(), scripts);
    EXPECT_EQ(Selected(), lua);
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), scripts);

    // A double click on the first row.
    ContentResultList* list = search->GetResultList();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(0, rect));
    input.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    settle(30);
    input.MouseDblClick();
    const void* notes = file_in(*archive, data, "notes.txt");
    ASSERT_TRUE(Previews(notes, "another needle"));
    EXPECT_EQ(frame->GetFileListModel()->GetDirectory(), data);
    EXPECT_EQ(Selected(), notes);
}

TEST_F(FrameFindInFilesTest, WhatCannotBeSearchedIsSaidAndTheRowsStay)
{
    Show(text_spec());
    search->ShowWindow();
    search->StartSearch("needle", "", false);
    ASSERT_TRUE(Finished());
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char* text;
        const char* pattern;
        const char* status;
        bool keepsRows;
    } cases[] = {
        {"", "", "Type the text to find", true},
        {"two\nlines", "", "The text to find holds a line break: lines are searched one at a time",
         true},
        {"needle", "*.png", "No file matches *.png", false},
        {"absent", "", "No matches in 3 files", false},
    };
    for (const auto& c : cases) {
        search->StartSearch(wxString::FromUTF8(c.text), c.pattern, false);
        ASSERT_TRUE(Finished());
        EXPECT_EQ(search->GetStatusText(), c.status);
        if (c.keepsRows)
            EXPECT_EQ(Rows(), rows) << c.status;
        else
            EXPECT_TRUE(Rows().empty()) << c.status;
    }
}

TEST_F(FrameFindInFilesTest, ANewerSearchReplacesOneThatStillRuns)
{
    Show(slow_spec(16));
    search->ShowWindow();
    search->StartSearch("needle", "", false);
    // The first row shows while the large files are still being read.
    ASSERT_TRUE(settle_until([&] { return search->GetRowCount() > 0; }, 10000));
    EXPECT_TRUE(search->IsSearching());
    EXPECT_TRUE(search->GetStatusText().StartsWith("Searching ")) << search->GetStatusText();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Slow/first.txt|1|needle at the start"}));

    // The older search goes on handing over rows while the window is busy; the newer one
    // starts before the window takes them, and they are dropped when it does.
    wxMilliSleep(1000);
    search->StartSearch("end", "last.txt", false);
    ASSERT_TRUE(Finished());
    settle(300);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Slow/last.txt|1|needle at the end"}));
    EXPECT_EQ(search->GetStatusText(), "1 match in 1 of 1 file");

    // Stop, and closing the window, end a search; its rows stay.
    search->StartSearch("needle", "", false);
    ASSERT_TRUE(settle_until([&] { return search->GetRowCount() > 0; }, 10000));
    search->GetWindow()->Close();
    settle(300);
    EXPECT_FALSE(search->IsSearching());
    EXPECT_FALSE(search->GetWindow()->IsShown());
    EXPECT_TRUE(search->GetStatusText().StartsWith("Stopped after ")) << search->GetStatusText();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Slow/first.txt|1|needle at the start"}));
}

TEST_F(FrameFindInFilesTest, ManyArchivesAsOneShowWhereEachRowComesFrom)
{
    DirSpec base{.files = {text_file("readme.txt", "needle of the base\n")}};
    DirSpec patch{.files = {text_file("README.TXT", "needle of the patch\n")}};
    std::vector<member_archive> members{
        {"base.sga", open_spec({.version = 7, .entry_points = {{.name = "Data", .root = base}}})},
        {"patch/fix.sga",
         open_spec({.version = 7, .entry_points = {{.name = "Data", .root = patch}}})}};
    frame->Raise();
    frame->ShowArchive(std::make_shared<MergedArchive>(std::move(members)));
    settle();
    archive = frame->GetTreeModel()->GetArchive();
    search = &frame->GetContentSearch();
    // Searched before the window was ever shown: it is made with the column.
    search->StartSearch("needle", "", false);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Data/readme.txt|1|needle of the base",
                                                "Data/README.TXT|1|needle of the patch"}));
    ASSERT_EQ(search->GetResultList()->GetColumnCount(), 4);
    EXPECT_EQ(search->GetCellText(0, 3), "base.sga");
    EXPECT_EQ(search->GetCellText(1, 3), "patch/fix.sga");

    // The base's file, though the patch overrides it: the list selects the path, the preview
    // shows the content that was found.
    search->GoToResult(0);
    const auto& merged = static_cast<const MergedArchive&>(*archive);
    const void* data = child_dir(*archive, nullptr, "Data");
    const void* listed = file_in(*archive, data, "README.TXT");
    const std::vector<const void*> holders = merged.holders(listed);
    ASSERT_EQ(holders.size(), 2u);
    ASSERT_TRUE(Previews(holders[0], "needle of the base"));
    EXPECT_EQ(Selected(), listed);

    // One archive again: no From column.
    Show(text_spec());
    EXPECT_EQ(search->GetResultList()->GetColumnCount(), 3);
    EXPECT_EQ(search->GetRowCount(), 0u);
}

} // namespace

TEST(FrameFindInFilesClose, TheWindowClosesAtOnceWhileASearchRuns)
{
    auto* other = new TarnwickFrame();
    other->Show(true);
    other->ShowArchive(open_spec(slow_spec(16)));
    settle();
    ContentSearchController& search = other->GetContentSearch();
    search.ShowWindow();
    search.StartSearch("needle", "", false);
    ASSERT_TRUE(settle_until([&] { return search.GetRowCount() > 0; }, 10000));
    ASSERT_TRUE(search.IsSearching());

    const wxWeakRef<TarnwickFrame> alive(other);
    wxStopWatch watch;
    other->Close(true);
    settle_until([&] { return !alive; }, 30000);
    EXPECT_FALSE(alive);
    EXPECT_LT(watch.Time(), 5000) << "a generous bound; the search stops within a mebibyte";
    settle(5);
}
