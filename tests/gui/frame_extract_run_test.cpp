// Extraction end to end in the main window: the command, the dialog typed into, its prompts
// answered, and what lands on disk.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/tarnwick_frame.h"
#include "extract/extract_dialog.h"
#include "gui_test_util.h"
#include "run_fixture.h"
#include "sample_tree.h"

using namespace gui_test;
using extract_test::Click;
using extract_test::ExpectCreatePrompt;
using extract_test::ExpectExtracted;
using extract_test::ExpectMessage;
using extract_test::ExpectShownFor;
using extract_test::expected_tree;
using extract_test::read_file;
using extract_test::read_tree;
using extract_test::scratch_dir;
namespace fs = std::filesystem;

namespace {

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

// Equal trees, or the paths that differ with their sizes: contents are binary and large.
testing::AssertionResult SameTree(const extract_test::disk_tree& onDisk,
                                  const extract_test::disk_tree& inArchive)
{
    if (onDisk == inArchive)
        return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    const auto describe = [](const extract_test::disk_tree& tree, const std::string& path) {
        const auto it = tree.find(path);
        return it == tree.end() ? std::string("absent")
                                : std::to_string(it->second.size()) + " bytes";
    };
    std::set<std::string> paths;
    for (const auto& [path, content] : onDisk)
        paths.insert(path);
    for (const auto& [path, content] : inArchive)
        paths.insert(path);
    for (const std::string& path : paths)
        if (!onDisk.contains(path) || !inArchive.contains(path) ||
            onDisk.at(path) != inArchive.at(path))
            result << "\n  " << path << ": on disk " << describe(onDisk, path)
                   << ", in the archive " << describe(inArchive, path);
    return result;
}

// The sample tree: entry point "data" with stored, zlib and Windows-1252-named files, and art/
// with a gzip entry, a stored one, an empty directory and deep/deep.txt.
class FrameExtractRunTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->Raise();
        frame->ShowArchive(open_spec(recipe));
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        data = child_dir(*archive, nullptr, "data");
        art = child_dir(*archive, data, "art");
        frame->GetTreeView()->Expand(item_of(data));
        choose_first_menu_item(frame->GetTreeView());
        settle();
    }

    // "&Extract" from the context menu of the tree row of `directory`.
    void ExtractFromTree(const void* directory, const int& dialogs)
    {
        right_click(row_point(frame->GetTreeView(), directory));
        settle_until([&] { return dialogs > 0; }, 10000);
    }

    // A double click on the file's row in the list, or a click and Enter.
    void ActivateInList(const void* directory, const char* name, bool byKey, const int& dialogs)
    {
        frame->GetFileListModel()->SetDirectory(archive, directory);
        settle();
        const wxDataViewItem row = frame->GetFileListModel()->FindHandle(
            file_in(*archive, directory, name));
        wxUIActionSimulator input;
        input.MouseMove(row_point(frame->GetFileListView(), row.GetID()));
        settle(20);
        if (byKey) {
            input.MouseClick();
            settle(20);
            input.Char(WXK_RETURN);
        } else {
            input.MouseDblClick();
        }
        settle_until([&] { return dialogs > 0; }, 10000);
    }

    // Replaces the field's text by typing, as a user would, and waits until it has arrived.
    static void TypeDestination(ExtractDialog& dialog, const wxString& destination)
    {
        auto* field = wxDynamicCast(dialog.FindWindow("destination"), wxTextCtrl);
        ASSERT_NE(field, nullptr);
        const wxRect rect = field->GetScreenRect();
        wxUIActionSimulator input;
        input.MouseMove(rect.GetLeftTop() + wxPoint(10, rect.height / 2));
        settle(20);
        input.MouseClick();
        settle(20);
        field->SelectAll();
        input.Text(destination.utf8_str());
        EXPECT_TRUE(settle_until([&] { return field->GetValue() == destination; }))
            << field->GetValue();
    }

    // The content of the sample's file `name` in `dir`.
    static std::string Content(const sga_test::DirSpec& dir, const std::string& name)
    {
        for (const sga_test::FileSpec& f : dir.files)
            if (f.name == name)
                return std::string(f.content.begin(), f.content.end());
        ADD_FAILURE() << "no file " << name;
        return {};
    }

    const sga_test::ArchiveSpec recipe = extract_test::sample_archive();
    const sga_test::DirSpec& root = recipe.entry_points[0].root;
    const sga_test::DirSpec& artSpec = root.dirs[0];
    std::shared_ptr<Archive> archive;
    const void* data = nullptr;
    const void* art = nullptr;
    scratch_dir scratch;
};

// The field is typed into with real key presses, but Extract is pressed with a button event: a
// real click would be handled inside the test's own wait for events, where the run's yields to
// the event loop cannot nest.

// --- A directory from the tree's context menu --------------------------------------------------

struct DirectoryCase {
    const char* name;
    bool entryPoint;   // else art/
    const char* below; // the destination below the scratch directory; "" for the scratch itself
    bool missing;      // two levels to create, after one question
    const char* shownName;

    friend void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }
};

class DirectoryFromTree : public FrameExtractRunTest,
                          public testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryFromTree, WritesTheArchiveContentByteForByte)
{
    const DirectoryCase& c = GetParam();
    const std::string out = *c.below ? scratch / c.below : scratch.path();
    const wxString destination = Text(out);
    int dialogs = 0;
    int ended = 0;
    const auto during = [&](ExtractDialog& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.GetTitle(), "Extract Directory");
        TypeDestination(dialog, destination);
        Click(dialog.FindWindow(wxID_OK));
        ended = dialog.IsModal() ? 0 : dialog.GetReturnCode();
    };
    const void* directory = c.entryPoint ? data : art;
    const wxString caption = "Extract Directory";

    if (c.missing) {
        wxTEST_DIALOG(ExtractFromTree(directory, dialogs), ExpectShownFor<ExtractDialog>(during),
                      ExpectCreatePrompt(destination, caption, wxOK),
                      ExpectExtracted(c.shownName, caption));
    } else {
        wxTEST_DIALOG(ExtractFromTree(directory, dialogs), ExpectShownFor<ExtractDialog>(during),
                      ExpectExtracted(c.shownName, caption));
    }

    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ended, wxID_OK) << "the run did not close the dialog";
    EXPECT_TRUE(SameTree(read_tree(out), expected_tree(c.entryPoint ? root : artSpec)));
    EXPECT_TRUE(frame->IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Items, DirectoryFromTree,
    testing::Values(
        // Its files straight into the destination, its directories directly below it.
        DirectoryCase{"EntryPointIntoTheDestinationItself", true, "", false, "data"},
        DirectoryCase{"DirectoryIntoTwoNewLevels", false, "new/art", true, "art/"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A file activated in the list --------------------------------------------------------------

struct FileCase {
    const char* name;
    bool inArt; // else in the entry point's root
    const char* file;
    bool byKey;
    const char* below;    // the destination below the scratch directory
    const char* newDir;   // its directory part when that is missing, else null
    const char* shownName;

    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class FileFromList : public FrameExtractRunTest, public testing::WithParamInterface<FileCase> {};

TEST_P(FileFromList, WritesTheFileByteForByte)
{
    const FileCase& c = GetParam();
    const wxString destination = Text(scratch / c.below);
    int dialogs = 0;
    int ended = 0;
    const auto during = [&](ExtractDialog& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.GetTitle(), "Extract File");
        TypeDestination(dialog, destination);
        Click(dialog.FindWindow(wxID_OK));
        ended = dialog.IsModal() ? 0 : dialog.GetReturnCode();
    };
    const void* directory = c.inArt ? art : data;
    const wxString caption = "Extract File";

    if (c.newDir) {
        wxTEST_DIALOG(ActivateInList(directory, c.file, c.byKey, dialogs),
                      ExpectShownFor<ExtractDialog>(during),
                      ExpectCreatePrompt(Text(scratch / c.newDir), caption, wxOK),
                      ExpectExtracted(c.shownName, caption));
    } else {
        wxTEST_DIALOG(ActivateInList(directory, c.file, c.byKey, dialogs),
                      ExpectShownFor<ExtractDialog>(during), ExpectExtracted(c.shownName, caption));
    }

    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ended, wxID_OK) << "the run did not close the dialog";
    const std::string written = read_file(scratch / c.below);
    EXPECT_TRUE(written == Content(c.inArt ? artSpec : root, c.file))
        << "the file on disk differs from the archive's: " << written.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileFromList,
    testing::Values(
        FileCase{"CompressedByDoubleClick", false, "packed.bin", false, "packed.bin", nullptr,
                 "packed.bin"},
        FileCase{"StoredByEnterIntoANewDirectory", true, "notes.txt", true, "out/notes.txt", "out",
                 "art/notes.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the dialog shows ----------------------------------------------------------------------

// A short proposal is readable whole, and a long path in the status line stays inside the
// dialog instead of running off its edge.
TEST_F(FrameExtractRunTest, PathsStayReadableInsideTheDialog)
{
    const std::string longName(100, 'n');
    sga_test::DirSpec deep{.name = "a directory", .files = {file(longName + ".txt", 10)}};
    frame->ShowArchive(open_spec(
        {.version = 7,
         .entry_points = {{.name = "ep", .root = {.files = {file("top.txt", 1)}, .dirs = {deep}}}}}));
    settle();
    const std::shared_ptr<Archive> shown = frame->GetTreeModel()->GetArchive();
    const void* entry = child_dir(*shown, nullptr, "ep");
    frame->GetTreeView()->Expand(item_of(entry));
    settle();
    int dialogs = 0;
    wxString status;
    const auto during = [&](ExtractDialog& dialog) {
        ++dialogs;
        auto* field = wxDynamicCast(dialog.FindWindow("destination"), wxTextCtrl);
        ASSERT_NE(field, nullptr);
        const wxString proposed = field->GetValue();
        if (proposed.length() <= 40) {
            EXPECT_GE(field->GetClientSize().x, field->GetTextExtent(proposed).x) << proposed;
        }
        field->SetValue(Text(scratch.path()));
        Click(dialog.FindWindow(wxID_OK));
        const wxWindow* line = dialog.FindWindow("status");
        ASSERT_NE(line, nullptr);
        status = static_cast<const wxStaticText*>(line)->GetLabelText();
        EXPECT_LE(line->GetRect().GetRight(), dialog.GetClientSize().x);
    };

    wxTEST_DIALOG(ExtractFromTree(child_dir(*shown, entry, "a directory"), dialogs),
                  ExpectShownFor<ExtractDialog>(during),
                  ExpectExtracted("a directory/", "Extract Directory"));

    EXPECT_EQ(dialogs, 1);
    // Shortened on screen only: the text is the whole path.
    EXPECT_EQ(status, Text("a directory/" + longName + ".txt"));
}

// --- Encrypted content: its message in a box, and nothing on disk for it ------------------------

TEST_F(FrameExtractRunTest, EncryptedFileGivesItsMessageAndWritesNothing)
{
    sga_test::ArchiveSpec locked = extract_test::sample_archive(10);
    locked.entry_points[0].root.files[1].encryption = 1; // packed.bin
    frame->ShowArchive(open_spec(locked));
    settle();
    archive = frame->GetTreeModel()->GetArchive();
    data = child_dir(*archive, nullptr, "data");
    // Into a missing directory: nothing is asked, and nothing is made, for unreadable content.
    const wxString destination = Text(scratch / "new/packed.bin");
    int dialogs = 0;
    int ended = 0;
    const auto during = [&](ExtractDialog& dialog) {
        ++dialogs;
        TypeDestination(dialog, destination);
        Click(dialog.FindWindow(wxID_OK));
        dialog.Close();
        ended = dialog.IsModal() ? 0 : dialog.GetReturnCode();
    };

    wxTEST_DIALOG(ActivateInList(data, "packed.bin", false, dialogs),
                  ExpectShownFor<ExtractDialog>(during),
                  ExpectMessage("packed.bin is encrypted", "Extract File", wxICON_ERROR));

    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ended, wxID_CANCEL);
    EXPECT_FALSE(fs::exists(scratch / "new"));
    EXPECT_TRUE(frame->IsEnabled());
}

// --- An error during a run: shown in a box, the program goes on, the dialog closes ---------------

enum class Leave { closeBox, escapeKey };

struct ErrorCase {
    const char* name;
    bool directoryRun; // the entry point from the tree, else readme.txt from the list
    std::function<std::string(const scratch_dir&)> prepare; // returns the destination
    std::function<std::string(const scratch_dir&)> message;
    Leave leave;
    std::vector<std::string> kept; // written before the error, below the scratch directory

    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorInARun : public FrameExtractRunTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorInARun, IsShownAndTheDialogCanBeClosed)
{
    const ErrorCase& c = GetParam();
    const wxString destination = Text(c.prepare(scratch));
    int dialogs = 0;
    int ended = 0;
    bool modalAfterError = false;
    bool progressAfterError = false;
    const auto during = [&](ExtractDialog& dialog) {
        ++dialogs;
        TypeDestination(dialog, destination);
        Click(dialog.FindWindow(wxID_OK));
        modalAfterError = dialog.IsModal();
        progressAfterError = dialog.FindWindow("progress") != nullptr;
        if (c.leave == Leave::closeBox) {
            dialog.Close();
        } else {
            wxUIActionSimulator input;
            const wxRect rect = dialog.FindWindow("destination")->GetScreenRect();
            input.MouseMove(rect.GetLeftTop() + wxPoint(10, rect.height / 2));
            settle(20);
            input.Char(WXK_ESCAPE);
            settle_until([&] { return !dialog.IsModal(); });
        }
        ended = dialog.IsModal() ? 0 : dialog.GetReturnCode();
    };
    const wxString caption = c.directoryRun ? "Extract Directory" : "Extract File";
    const ExpectMessage error(Text(c.message(scratch)), caption, wxICON_ERROR);

    if (c.directoryRun) {
        wxTEST_DIALOG(ExtractFromTree(data, dialogs), ExpectShownFor<ExtractDialog>(during),
                      error);
    } else {
        wxTEST_DIALOG(ActivateInList(data, "readme.txt", false, dialogs),
                      ExpectShownFor<ExtractDialog>(during), error);
    }

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(modalAfterError) << "the error ended the dialog";
    // A directory run keeps its progress display, its buttons hidden; a file run changes nothing.
    EXPECT_EQ(progressAfterError, c.directoryRun);
    EXPECT_EQ(ended, wxID_CANCEL) << "the dialog was not closed";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->IsEnabled());
    for (const std::string& path : c.kept)
        EXPECT_TRUE(fs::exists(scratch / path)) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorInARun,
    testing::Values(
        ErrorCase{"DirectoryWhoseParentIsAFile", true,
                  [](const scratch_dir& s) {
                      extract_test::write_text_file(s / "art", "in the way");
                      return s.path();
                  },
                  [](const scratch_dir& s) {
                      return "Could not create directory " + s / "art/: " + std::strerror(ENOTDIR);
                  },
                  Leave::escapeKey, {"readme.txt", "packed.bin"}},
        ErrorCase{"FileOverADeviceNode", false,
                  [](const scratch_dir&) { return std::string("/dev/full"); },
                  [](const scratch_dir&) {
                      return std::string("Could not open /dev/full for writing");
                  },
                  Leave::closeBox, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
