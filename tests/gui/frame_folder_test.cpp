// The window over a folder of archives: title, merged tree, the From column, search over every
// archive, extraction of an overridden path, and the other archives that hold a file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../extract/run_fixture.h"
#include "app/make_title.h"
#include "app/merged_view.h"
#include "app/search_controller.h"
#include "app/selection_commands.h"
#include "app/tarnwick_frame.h"
#include "app/test_archive_command.h"
#include "gui_test_util.h"
#include "testsupport/hostile_trees.h"
#include "preview/preview_pane.h"
#include "verify/test_dialog.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;

namespace {

// Opens several archives in the window as one tree and checks what each view makes of it. The
// fixture writes two good archives and a damaged one into a scratch folder, and most tests begin
// by opening that folder through a helper that also answers the error box. Files with the same
// path, whatever their case, share one row, where the last archive wins; search, the archive test
// and the submenu of other archives still reach the overridden ones. Checks read the list's fifth
// column, number 4, to learn which archive a row comes from.
FileSpec holding(const std::string& name, const std::string& content)
{
    return FileSpec{.name = name, .content = sga_test::byte_buffer(content.begin(), content.end())};
}

// SetUp only writes the archives; nothing is opened until a test does so. archive and data
// therefore stay null unless OpenFolder() or the test sets them.
class FrameFolderTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->Raise();
        folder = scratch / "game";
        // Makes the game folder along with patch below it.
        std::filesystem::create_directories(folder + "/patch");
        DirSpec art{.name = "art", .files = {holding("red.dds", "base red")}};
        sga_test::write_file(
            folder + "/base.sga",
            sga_test::build_archive(ArchiveSpec{
                .version = 7,
                .entry_points = {{.name = "Data",
                                  .root = {.files = {holding("readme.txt", "base readme")},
                                           .dirs = {art}}}}}));
        // Every name that meets one in the base differs in case (DATA, ART, README.TXT), so the
        // trees become one only if case is ignored. The archive version and the case of the
        // extension differ as well.
        DirSpec patched_art{.name = "ART", .files = {holding("blue.dds", "blue")}};
        sga_test::write_file(
            folder + "/patch/fix.SGA",
            sga_test::build_archive(ArchiveSpec{
                .version = 10,
                .entry_points = {{.name = "DATA",
                                  .root = {.files = {holding("README.TXT", "patched readme")},
                                           .dirs = {patched_art}}}}}));
        sga_test::write_file(folder + "/damaged.sga", sga_test::to_bytes("not an archive"));
        model = frame->GetFileListModel();
        list = frame->GetFileListView();
    }

    // Opens the folder as `tarnwick FOLDER` and a drop do; the damaged archive is named once.
    void OpenFolder()
    {
        // The box is modal, so the hook has to be in place around the call that brings it up; what
        // it said is kept in seen.
        MessageBoxSeen seen;
        wxTEST_DIALOG(frame->OpenArchive(wxString::FromUTF8(folder)), ExpectMessageBox(seen));
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.message.Contains("damaged.sga: ")) << seen.message;
        EXPECT_EQ(seen.caption, "Error opening SGA");
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(archive);
        // Found under the base's spelling, as the merged tree keeps that of the first archive.
        data = child_dir(*archive, nullptr, "Data");
    }

    // One cell for each row, in the model's present order; 0 is the name or path, 4 the archive.
    std::vector<wxString> column(unsigned int col) const
    {
        std::vector<wxString> out;
        for (unsigned int row = 0; row < model->GetCount(); ++row)
            out.push_back(value_of(*model, model->GetItem(row), col));
        return out;
    }

    wxDataViewColumn* FromColumn() const
    {
        // Matched by model column, because the position in the view need not be the same number.
        // Hidden columns are gone through too, so it is found while one archive is open.
        for (unsigned int i = 0; i < list->GetColumnCount(); ++i)
            if (list->GetColumn(i)->GetModelColumn() == 4)
                return list->GetColumn(i);
        return nullptr;
    }

    extract_test::scratch_dir scratch;
    std::string folder;
    std::shared_ptr<Archive> archive;
    const void* data = nullptr;
    ArchiveFileListModel* model = nullptr;
    wxDataViewCtrl* list = nullptr;
};

TEST_F(FrameFolderTest, ShowsTheMergedTreeWithTheArchiveEachFileComesFrom)
{
    // The same column object is checked through the whole test, so opening archives has to show
    // and hide it rather than make a new one.
    wxDataViewColumn* from = FromColumn();
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->GetTitle(), "From");
    EXPECT_TRUE(from->IsHidden()) << "one archive has no From column";

    OpenFolder();
    EXPECT_EQ(frame->GetTitle(), MakeTitle(wxString::FromUTF8(folder)));
    EXPECT_TRUE(frame->GetTitle().StartsWith("game ("));
    EXPECT_FALSE(from->IsHidden());

    // One entry point and one art directory, spelt as the first archive spells them.
    const item_range roots = archive->directories(nullptr);
    ASSERT_EQ(roots.count, 1u);
    EXPECT_EQ(value_of(*frame->GetTreeModel(), item_of(roots.at(0)), 0), "Data");
    const void* art = child_dir(*archive, data, "art");
    EXPECT_EQ(model->GetDirectory(), data) << "the walk down stops where files are";
    // A file keeps the spelling of the archive that wins, while directories keep that of the first
    // one.
    EXPECT_EQ(column(0), std::vector<wxString>{"README.TXT"});
    // The number counts the files hidden behind this one, here the base's readme.txt.
    EXPECT_EQ(column(4), std::vector<wxString>{"patch/fix.SGA (overrides 1)"});

    frame->GetTreeView()->Select(item_of(art));
    // Set directly as well, so the checks below do not hang on the tree's selection event.
    model->SetDirectory(archive, art);
    EXPECT_EQ(column(0), (std::vector<wxString>{"red.dds", "blue.dds"}));
    EXPECT_EQ(column(4), (std::vector<wxString>{"base.sga", "patch/fix.SGA"}));
    // Descending by archive puts "patch/fix.SGA" before "base.sga", which turns the two rows
    // round.
    model->SortByColumn(4, false);
    EXPECT_EQ(column(0), (std::vector<wxString>{"blue.dds", "red.dds"}));

    // Another single archive takes the column away again.
    frame->OpenArchive(wxString::FromUTF8(folder + "/base.sga"));
    settle();
    EXPECT_TRUE(from->IsHidden());
    EXPECT_EQ(frame->GetTitle(), MakeTitle(wxString::FromUTF8(folder + "/base.sga")));
}

TEST_F(FrameFolderTest, SearchListsEveryOccurrenceWithItsArchive)
{
    OpenFolder();
    wxUIActionSimulator input;
    list->SetFocus();
    settle();
    input.Char('F', wxMOD_CONTROL);
    ASSERT_TRUE(settle_until([&] { return wxWindow::FindFocus() == frame->GetSearchField(); }));
    input.Text("readme");
    // The merged directory lists one readme, but the search finds both, the overridden one
    // included.
    ASSERT_TRUE(settle_until([&] { return model->IsShowingResults() && model->GetCount() == 2; }));
    // Each result is spelt as in its own archive, so the entry point appears as Data and as DATA.
    EXPECT_EQ(column(0), (std::vector<wxString>{"Data/readme.txt", "DATA/README.TXT"}));
    EXPECT_EQ(column(4), (std::vector<wxString>{"base.sga", "patch/fix.SGA (overrides 1)"}));

    // Going to the overridden one shows its path, where the last archive's file is listed.
    frame->GetSearch().GoToResult(model->GetItem(0));
    ASSERT_TRUE(settle_until([&] { return !model->IsShowingResults(); }));
    EXPECT_EQ(model->GetDirectory(), data);
    ASSERT_EQ(list->GetSelectedItemsCount(), 1);
    EXPECT_EQ(value_of(*model, list->GetSelection(), 4), "patch/fix.SGA (overrides 1)");
}

TEST_F(FrameFolderTest, ExtractingAnOverriddenPathGivesTheLastArchivesBytes)
{
    OpenFolder();
    // Opening the folder leaves the list on Data, whose single row is the readme, so nothing has
    // to be selected first.
    const std::unique_ptr<wxFileDataObject> dragged(frame->GetSelectionCommands().MakeDragData({model->GetItem(0)}));
    ASSERT_TRUE(dragged);
    ASSERT_EQ(dragged->GetFilenames().size(), 1u);
    EXPECT_EQ(extract_test::read_file(dragged->GetFilenames()[0].utf8_string()), "patched readme");
}

TEST_F(FrameFolderTest, ArchivesChosenTogetherKeepTheOrderGiven)
{
    // Puts the patch next to the base, so the folder they share is the game folder.
    std::filesystem::copy_file(folder + "/patch/fix.SGA", folder + "/fix.SGA");
    wxArrayString paths;
    // The reverse of alphabetical order, so sorting the paths would make the other readme win and
    // fail the test.
    paths.push_back(wxString::FromUTF8(folder + "/fix.SGA"));
    paths.push_back(wxString::FromUTF8(folder + "/base.sga"));
    frame->GetMergedView().OpenArchives(paths);
    settle();
    model = frame->GetFileListModel();
    ASSERT_EQ(model->GetCount(), 1u);
    // The base archive came last, so its readme is shown; the folder they share names them.
    EXPECT_EQ(value_of(*model, model->GetItem(0), 0), "readme.txt");
    EXPECT_EQ(value_of(*model, model->GetItem(0), 4), "base.sga (overrides 1)");
    EXPECT_EQ(frame->GetTitle(), MakeTitle(wxString::FromUTF8(folder)));
}

TEST_F(FrameFolderTest, TestGoesOverEveryArchive)
{
    OpenFolder();
    frame->GetTestCommand().TestArchive();
    // TestArchive() returns while the dialog is still running, so it is looked up by its window
    // name and then waited for.
    auto* dialog =
        dynamic_cast<TestDialog*>(wxWindow::FindWindowByName(TestDialog::windowName, frame));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle_until([&] { return !dialog->IsRunning(); }, 10000));
    // Four files, the overridden ones too: both archives are tested whole.
    EXPECT_EQ(dialog->GetResultText(), "No problems found in 4 files");
    // The dialog stays up after the run, so it is removed before the next test.
    dialog->Destroy();
    settle();
}

TEST_F(FrameFolderTest, TheOtherArchivesOfAFileCanBePreviewed)
{
    OpenFolder();
    // The listed file, which is the patch's.
    const void* readme = model->GetHandle(model->GetItem(0));
    wxMenu menu;
    frame->GetMergedView().AppendFileItems(menu, readme);
    // The submenu is taken from the end of the menu, so it has to be the last item added.
    const wxMenuItem* others = menu.FindItemByPosition(menu.GetMenuItemCount() - 1);
    ASSERT_TRUE(others->IsSubMenu());
    EXPECT_EQ(others->GetItemLabelText(), "Other Archives");
    wxMenu* archives = others->GetSubMenu();
    // Only the base is offered, since the patch is where the file already comes from.
    ASSERT_EQ(archives->GetMenuItemCount(), 1u);
    EXPECT_EQ(archives->FindItemByPosition(0)->GetItemLabelText(), "base.sga");
    wxMenu* commands = archives->FindItemByPosition(0)->GetSubMenu();
    ASSERT_EQ(commands->GetMenuItemCount(), 2u);
    EXPECT_EQ(commands->FindItemByPosition(0)->GetItemLabelText(), "Extract...");
    EXPECT_EQ(commands->FindItemByPosition(1)->GetItemLabelText(), "Preview");

    // The menu is never popped up: the item's id is sent to the list as a command, just as a
    // choice would be.
    wxCommandEvent preview(wxEVT_MENU, commands->FindItemByPosition(1)->GetId());
    list->ProcessWindowEvent(preview);
    const auto* merged = dynamic_cast<const MergedArchive*>(archive.get());
    ASSERT_TRUE(settle_until([&] {
        const void* shown = frame->GetPreviewPane()->GetItem();
        // Nothing may be shown yet, so null is ruled out before asking for the archive; number 0
        // is the base, first in the merge.
        return shown != nullptr && merged->archive_of(shown) == 0u;
    }));
    // Holders come in archive order, so the front one is the overridden file.
    EXPECT_EQ(merged->holders(readme).front(), frame->GetPreviewPane()->GetItem());

    // A file no other archive holds has no such item.
    wxMenu plain;
    frame->GetMergedView().AppendFileItems(plain,
                                           archive->files(child_dir(*archive, data, "art")).at(1));
    EXPECT_EQ(plain.GetMenuItemCount(), 0u);
}

TEST_F(FrameFolderTest, GoingToAResultThousandsOfLevelsDownSelectsItAtOnce)
{
    // 3000 levels in one archive of the folder, merged with another archive at the top.
    constexpr unsigned levels = 3000;
    const std::string deep_folder = scratch / "deep";
    std::filesystem::create_directories(deep_folder);
    sga_test::write_file(deep_folder + "/deep.sga",
                         sga_test::build_archive(sga_test::deep_shared_name_tree(levels, 8)));
    // Shares the entry point name deep with the other archive, so the long way down starts in a
    // merged directory.
    sga_test::write_file(
        deep_folder + "/top.sga",
        sga_test::build_archive(ArchiveSpec{
            .version = 7,
            .entry_points = {{.name = "deep", .root = {.files = {holding("top.txt", "top")}}}}}));
    frame->OpenArchive(wxString::FromUTF8(deep_folder));
    settle();
    archive = frame->GetTreeModel()->GetArchive();
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->directories(nullptr).count, 1u) << "the entry points merge";
    const std::vector<const void*> chain = first_directories(*archive, levels);
    const void* bottom = file_in(*archive, chain.back(), "bottom.dds");

    // A negative time means the result was never reached; the doubled limit lets a slow run still
    // be measured.
    const long took = go_to_only_result_by_keys(*frame, "bottom", 2 * deep_go_to_bound_ms);
    ASSERT_GE(took, 0) << "the result was not reached";
    EXPECT_LT(took, deep_go_to_bound_ms);
    expect_shown_at(*frame, chain, bottom, {0u, levels / 2, levels - 1});
    // No count of overrides, as no other archive holds this path.
    EXPECT_EQ(value_of(*model, list->GetSelection(), 4), "deep.sga");
}

} // namespace
