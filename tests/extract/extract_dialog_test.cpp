// The extract dialog in a real window: destination proposals, choosers, prompts, runs and errors.
#include "extract/extract_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "extract/destination_choice.h"
#include "extract/path_component.h"
#include "modal_testing.h"
#include "run_fixture.h"
#include "sample_tree.h"

namespace {

using namespace extract_test;
namespace fs = std::filesystem;

// The number after "Stopped: " in a message, whose digits the dialog groups by three
// ("Stopped: 2 232 files ..."); -1 when there is none.
int stopped_count(const wxString& said)
{
    const std::string text = said.utf8_string();
    const std::string prefix = "Stopped: ";
    if (text.rfind(prefix, 0) != 0)
        return -1;
    int count = -1;
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            count = (count < 0 ? 0 : count * 10) + (c - '0');
        else if (!(c == ' ' && count >= 0 && i + 1 < text.size() && text[i + 1] >= '0' &&
                   text[i + 1] <= '9'))
            break;
    }
    return count;
}

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

class ExtractDialogTest : public ::testing::Test {
protected:
    ExtractDialogTest()
        : recipe(sample_archive()), archive(open_built(sga_test::build_archive(recipe))),
          data(child_directory(*archive, nullptr, "data")),
          art(child_directory(*archive, data, "art")),
          notes(child_file(*archive, art, "notes.txt"))
    {
    }

    static wxTextCtrl* Destination(wxDialog& dialog)
    {
        return wxDynamicCast(dialog.FindWindow("destination"), wxTextCtrl);
    }
    static wxWindow* ExtractButton(wxDialog& dialog) { return dialog.FindWindow(wxID_OK); }

    sga_test::ArchiveSpec recipe;
    std::shared_ptr<Archive> archive;
    const void* data;
    const void* art;
    const void* notes;
    scratch_dir scratch;
};

// --- Construction -----------------------------------------------------------------------------

struct ProposalCase {
    const char* name;
    bool isDirectory;
    std::string archivePath; // as the window passes it
    const char* title;
    const char* proposedBelowDocuments;
    const char* shown; // after "Extracting:"

    friend void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.name; }
};

class Proposals : public ExtractDialogTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(Proposals, TitleLabelsAndDefaultDestination)
{
    const ProposalCase& c = GetParam();
    ExtractDialog dialog(nullptr, archive, c.isDirectory ? data : notes, c.archivePath,
                         c.isDirectory);

    EXPECT_EQ(dialog.GetTitle(), c.title);
    EXPECT_EQ(static_cast<wxButton*>(ExtractButton(dialog))->GetLabel(), "Extract");
    const wxString documents = WithTrailingSeparator(wxStandardPaths::Get().GetDocumentsDir());
    EXPECT_EQ(Destination(dialog)->GetValue(), documents + Text(c.proposedBelowDocuments));
    auto* extracting = wxDynamicCast(dialog.FindWindow("extracting"), wxStaticText);
    ASSERT_NE(extracting, nullptr);
    EXPECT_EQ(extracting->GetLabelText(), Text(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Items, Proposals,
    ::testing::Values(
        // An entry point gets a folder of its own name, so its files never land loose among
        // the user's documents.
        ProposalCase{"EntryPoint", true, "", "Extract Directory", "data/", "data"},
        ProposalCase{"Directory", true, "art/deep/", "Extract Directory", "art/deep/",
                     "art/deep/"},
        ProposalCase{"File", false, "art/notes.txt", "Extract File", "art/notes.txt",
                     "art/notes.txt"},
        ProposalCase{"Windows1252Name", false, "caf\xE9.txt", "Extract File", "caf\xC3\xA9.txt",
                     "caf\xC3\xA9.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Choosers ----------------------------------------------------------------------------------

// The toolkit's choosers take their answer from the user alone, so a test sees what they are
// opened with and that cancelling them changes nothing.
TEST_F(ExtractDialogTest, SaveChooserOffersTheProposedFileAndItsExtension)
{
    ExtractDialog dialog(nullptr, archive, notes, "art/logo.Ucs", false);
    const wxString proposed = Destination(dialog)->GetValue();
    FileChooserSeen seen;
    wxTEST_DIALOG(Click(dialog.FindWindow("browse")), ExpectFileChooser(seen, wxID_CANCEL));

    EXPECT_EQ(seen.message, "Choose where to extract file:");
    EXPECT_EQ(seen.wildcard, "UCS files (*.ucs)|*.ucs|All files (*.*)|*");
    EXPECT_EQ(seen.filename, "logo.Ucs");
    EXPECT_EQ(seen.directory + "/logo.Ucs", proposed);
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(Destination(dialog)->GetValue(), proposed);
}

TEST_F(ExtractDialogTest, DirectoryChooserIsOfferedForADirectory)
{
    ExtractDialog dialog(nullptr, archive, art, "art/", true);
    const wxString proposed = Destination(dialog)->GetValue();
    wxString message;
    wxTEST_DIALOG(Click(dialog.FindWindow("browse")), ExpectDirChooser(message, wxID_CANCEL));

    EXPECT_EQ(message, wxDirSelectorPromptStr);
    EXPECT_EQ(Destination(dialog)->GetValue(), proposed);
}

// --- Runs ----------------------------------------------------------------------------------------

TEST_F(ExtractDialogTest, DirectoryRunAsksOnceForTwoMissingLevelsAndWritesTheTree)
{
    ExtractDialog dialog(nullptr, archive, data, "", true);
    const wxString destination = Text(scratch / "new/deeper");
    Destination(dialog)->SetValue(destination);

    const int result = RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(destination, "Extract Directory", wxOK),
                      ExpectExtracted("data", "Extract Directory"));
    });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(read_tree(scratch / "new/deeper"), expected_tree(recipe.entry_points[0].root));
    // The sample holds 6 files; the gauge is full and the last one written is shown.
    auto* gauge = wxDynamicCast(dialog.FindWindow("progress"), wxGauge);
    auto* counts = wxDynamicCast(dialog.FindWindow("counts"), wxStaticText);
    auto* status = wxDynamicCast(dialog.FindWindow("status"), wxStaticText);
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(counts, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange());
    std::uint64_t bytes = 0;
    for (const auto& [path, content] : expected_tree(recipe.entry_points[0].root))
        if (content != "<dir>")
            bytes += content.size();
    EXPECT_EQ(counts->GetLabelText(),
              wxString::Format("6 of 6 files, %.1f of %.1f MB", bytes / 1e6, bytes / 1e6));
    EXPECT_EQ(status->GetLabelText(), "art/deep/deep.txt");
    EXPECT_FALSE(ExtractButton(dialog)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(wxID_CANCEL)->IsShown());
}

TEST_F(ExtractDialogTest, ExistingDestinationIsNotAskedAbout)
{
    ExtractDialog dialog(nullptr, archive, art, "art/", true);
    Destination(dialog)->SetValue(Text(scratch.path()));

    const int result = RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)), ExpectExtracted("art/", "Extract Directory"));
    });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(read_tree(scratch.path()), expected_tree(recipe.entry_points[0].root.dirs[0]));
}

TEST_F(ExtractDialogTest, CancelledPromptCreatesNothingAndExtractCanBePressedAgain)
{
    ExtractDialog dialog(nullptr, archive, data, "", true);
    const wxString destination = Text(scratch / "new/deeper/");
    Destination(dialog)->SetValue(destination);

    const int result = RunModal(dialog, [&] {
        const wxSize sizeBefore = dialog.GetSize();
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(destination, "Extract Directory", wxCANCEL));
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_FALSE(fs::exists(scratch / "new"));
        EXPECT_TRUE(ExtractButton(dialog)->IsShown());
        EXPECT_EQ(dialog.FindWindow("progress"), nullptr);
        EXPECT_EQ(dialog.GetSize(), sizeBefore);
        EXPECT_EQ(Destination(dialog)->GetValue(), destination);

        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(destination, "Extract Directory", wxOK),
                      ExpectExtracted("data", "Extract Directory"));
    });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(read_file(scratch / "new/deeper/readme.txt"), "Read me\n");
}

// A message box whose text the test learns only during the run: noted, checked afterwards.
class ExpectMessageNoted : public wxExpectModalBase<wxMessageDialog, ExpectMessageNoted> {
public:
    ExpectMessageNoted(wxString& said, wxString caption, long icon)
        : m_said(&said), m_caption(std::move(caption)), m_icon(icon)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_said = dialog->GetMessage();
        EXPECT_EQ(dialog->GetCaption(), m_caption);
        EXPECT_EQ(dialog->GetMessageDialogStyle() & wxICON_MASK, m_icon);
        return wxID_OK;
    }

private:
    wxString* m_said;
    wxString m_caption;
    long m_icon;
};

// The close box during a run asks it to stop; the dialog stays until the run has, then closes.
TEST_F(ExtractDialogTest, CloseBoxDuringARunStopsIt)
{
    ExtractDialog dialog(nullptr, archive, data, "", true);
    Destination(dialog)->SetValue(Text(scratch.path()));
    bool tried = false;

    wxString said;

    const int result = RunModal(dialog, [&] {
        dialog.CallAfter([&] {
            tried = true;
            EXPECT_FALSE(dialog.Close());
            EXPECT_TRUE(dialog.IsShown());
        });
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectMessageNoted(said, "Extract Directory", wxICON_INFORMATION));
    });

    EXPECT_TRUE(tried);
    EXPECT_EQ(result, wxID_CANCEL);
    // The run may have written a file or two on its thread before the close came.
    const int written = stopped_count(said);
    ASSERT_GE(written, 0) << said;
    EXPECT_NE(said.Find(" file"), wxNOT_FOUND) << said;
    std::size_t files = 0;
    for (const auto& [path, content] : read_tree(scratch.path()))
        files += content != "<dir>";
    EXPECT_EQ(files, static_cast<std::size_t>(written));
    EXPECT_LT(written, 6);
}

// Stop, the Cancel button of a running dialog, ends the run after the file being written: the
// files before it are whole, nothing after it is made, no temporary is left.
TEST_F(ExtractDialogTest, StopEndsTheRunAfterTheCurrentFileAndKeepsWhatWasWritten)
{
    constexpr int count = 3000;
    sga_test::DirSpec root;
    for (int i = 0; i < count; ++i)
        root.files.push_back({.name = "f" + std::to_string(10000 + i),
                              .content = pattern(512, static_cast<unsigned>(i)),
                              .storage = i % 2 ? sga_test::Storage::zlib
                                               : sga_test::Storage::stored});
    const auto many = open_built(
        sga_test::build_archive({.entry_points = {{.name = "many", .root = root}}}));
    ExtractDialog dialog(nullptr, many, child_directory(*many, nullptr, "many"), "", true);
    Destination(dialog)->SetValue(Text(scratch.path()));
    wxButton* stop = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton);
    ASSERT_NE(stop, nullptr);
    wxString labelDuringRun;
    bool shownDuringRun = false;
    wxString said;
    // Clicked from a timer, as a user would, once the run has written a few files.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* gauge = wxDynamicCast(dialog.FindWindow("progress"), wxGauge);
        if (!gauge || gauge->GetValue() < 4) {
            timer.StartOnce(2);
            return;
        }
        labelDuringRun = stop->GetLabel();
        shownDuringRun = stop->IsShownOnScreen() && stop->IsEnabled();
        Click(stop);
    });

    const int result = RunModal(dialog, [&] {
        dialog.CallAfter([&] { timer.StartOnce(5); });
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectMessageNoted(said, "Extract Directory", wxICON_INFORMATION));
    });

    EXPECT_EQ(result, wxID_CANCEL);
    const int written = stopped_count(said);
    ASSERT_GE(written, 0) << said;
    EXPECT_NE(said.Find(" files written before the stop were kept"), wxNOT_FOUND) << said;
    EXPECT_EQ(labelDuringRun, "Stop");
    EXPECT_TRUE(shownDuringRun);
    EXPECT_FALSE(stop->IsShown()) << "nothing left to stop";
    // The run goes on its own thread: it stops after the file it was writing when the click
    // came, and exactly the files the message counts exist, whole and in the run's order.
    ASSERT_GE(written, 4) << said;
    ASSERT_LT(written, count) << "the run ended before the stop";
    const disk_tree expected = expected_tree(root);
    const disk_tree disk = read_tree(scratch.path());
    ASSERT_EQ(disk.size(), static_cast<std::size_t>(written));
    auto want = expected.begin();
    for (const auto& [path, content] : disk) {
        EXPECT_EQ(path, want->first);
        EXPECT_TRUE(content == want->second) << path;
        ++want;
    }
}

TEST_F(ExtractDialogTest, FileRunCreatesItsDirectoryAndWritesTheBytes)
{
    ExtractDialog dialog(nullptr, archive, notes, "art/notes.txt", false);
    Destination(dialog)->SetValue(Text(scratch / "out/sub/notes.txt"));

    const int result = RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(Text(scratch / "out/sub"), "Extract File", wxOK),
                      ExpectExtracted("art/notes.txt", "Extract File"));
    });

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(read_tree(scratch.path()), (disk_tree{{"out/", "<dir>"},
                                                    {"out/sub/", "<dir>"},
                                                    {"out/sub/notes.txt", "notes\n"}}));
}

TEST_F(ExtractDialogTest, AFinishedRunMakesItsFolderWhereLaterProposalsStart)
{
    RememberExtractDirectory(wxString());
    {
        ExtractDialog dialog(nullptr, archive, notes, "art/notes.txt", false);
        Destination(dialog)->SetValue(Text(scratch / "chosen/art/notes.txt"));
        RunModal(dialog, [&] {
            wxTEST_DIALOG(Click(ExtractButton(dialog)),
                          ExpectCreatePrompt(Text(scratch / "chosen/art"), "Extract File", wxOK),
                          ExpectExtracted("art/notes.txt", "Extract File"));
        });
    }
    EXPECT_EQ(RememberedExtractDirectory(), Text(scratch / "chosen"));
    ExtractDialog next(nullptr, archive, data, "data/", true);
    EXPECT_EQ(Destination(next)->GetValue(), Text(scratch / "chosen/data/"));
    RememberExtractDirectory(wxString());
}

TEST_F(ExtractDialogTest, FileWithoutDirectoryPartLeadsToTheEmptyDirectoryError)
{
    ExtractDialog dialog(nullptr, archive, notes, "art/notes.txt", false);
    Destination(dialog)->SetValue("notes.txt");

    const int result = RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt("", "Extract File", wxOK),
                      ExpectMessage(std::string("Could not create directory : ") +
                                        std::strerror(ENOENT),
                                    "Extract File", wxICON_ERROR));
        dialog.Close();
    });

    EXPECT_EQ(result, wxID_CANCEL);
}

// --- Errors: shown in a box, the program goes on, the dialog can still be closed ------------------

enum class Leave { closeBox, escape };

struct ErrorCase {
    const char* name;
    bool isDirectory;
    std::function<std::string(const scratch_dir&)> prepare; // returns the destination
    std::function<std::string(const scratch_dir&)> message;
    bool prompted; // the destination is missing and the user agrees to create it
    bool progressShown;
    Leave leave;
    std::vector<std::string> kept; // relative to the scratch directory

    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class Errors : public ExtractDialogTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, AreShownAndLeaveTheDialogClosable)
{
    const ErrorCase& c = GetParam();
    ExtractDialog dialog(nullptr, archive, c.isDirectory ? data : notes,
                         c.isDirectory ? "" : "art/notes.txt", c.isDirectory);
    const wxString caption = dialog.GetTitle();
    const wxString destination = Text(c.prepare(scratch));
    Destination(dialog)->SetValue(destination);

    const int result = RunModal(dialog, [&] {
        const ExpectMessage error(Text(c.message(scratch)), caption, wxICON_ERROR);
        if (c.prompted) {
            wxTEST_DIALOG(Click(ExtractButton(dialog)),
                          ExpectCreatePrompt(destination, caption, wxOK), error);
        } else {
            wxTEST_DIALOG(Click(ExtractButton(dialog)), error);
        }
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.FindWindow("progress") != nullptr, c.progressShown);
        EXPECT_EQ(ExtractButton(dialog)->IsShown(), !c.progressShown);
        if (c.leave == Leave::escape)
            PressEscape(dialog);
        else
            dialog.Close();
    });

    EXPECT_EQ(result, wxID_CANCEL);
    for (const std::string& path : c.kept)
        EXPECT_TRUE(fs::exists(scratch / path)) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, Errors,
    ::testing::Values(
        ErrorCase{"DirectoryRunStoppedByAFileInTheWay", true,
                  [](const scratch_dir& s) {
                      write_text_file(s / "art", "in the way");
                      return s.path();
                  },
                  [](const scratch_dir& s) {
                      return "Could not create directory " + s / "art/: " + std::strerror(ENOTDIR);
                  },
                  false, true, Leave::closeBox, {"readme.txt", "packed.bin"}},
        ErrorCase{"DirectoryRunStoppedByAFileInTheWayThenEscape", true,
                  [](const scratch_dir& s) {
                      write_text_file(s / "art", "in the way");
                      return s.path();
                  },
                  [](const scratch_dir& s) {
                      return "Could not create directory " + s / "art/: " + std::strerror(ENOTDIR);
                  },
                  false, true, Leave::escape, {"readme.txt", "packed.bin"}},
        ErrorCase{"DestinationBelowAFile", true,
                  [](const scratch_dir& s) {
                      write_text_file(s / "file", "x");
                      return s / "file/out";
                  },
                  [](const scratch_dir& s) {
                      return "Could not create directory " + s / "file: " + std::strerror(EEXIST);
                  },
                  true, false, Leave::escape, {}},
        ErrorCase{"FileThatCannotBeOpened", false,
                  [](const scratch_dir& s) {
                      fs::create_directory(s / "taken");
                      return s / "taken";
                  },
                  [](const scratch_dir& s) { return "Could not open " + s / "taken" + " for writing"; },
                  false, false, Leave::closeBox, {}},
        // Extraction replaces files by renaming a complete one over them: never a device.
        ErrorCase{"FileOverADeviceNode", false, [](const scratch_dir&) { return std::string("/dev/full"); },
                  [](const scratch_dir&) {
                      return std::string("Could not open /dev/full for writing");
                  },
                  false, false, Leave::escape, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that fails inside a compressed entry: the error's own text reaches the user.
TEST_F(ExtractDialogTest, InflateFailureIsShownWithItsText)
{
    recipe.entry_points[0].root.files[1].packed = sga_test::to_bytes("not zlib");
    archive = open_built(sga_test::build_archive(recipe));
    const void* root = child_directory(*archive, nullptr, "data");
    ExtractDialog dialog(nullptr, archive, root, "", true);
    Destination(dialog)->SetValue(Text(scratch.path()));

    const int result = RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectMessage("Could not fully decompress data of packed.bin",
                                    "Extract Directory", wxICON_ERROR));
        dialog.Close();
    });

    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(read_file(scratch / "readme.txt"), "Read me\n");
    EXPECT_FALSE(fs::exists(scratch / "packed.bin"));
}

// --- Existing files, the completion message, a destination taken back ----------------------------

// The completion message: its first line as ever, what was done below it, answered `answer`
// (wxID_OK, or wxID_HELP for its Open Folder button).
class ExpectCompletion : public wxExpectModalBase<wxMessageDialog, ExpectCompletion> {
public:
    ExpectCompletion(wxString& message, wxString& done, int answer = wxID_OK)
        : m_message(&message), m_done(&done), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        *m_done = dialog->GetExtendedMessage();
        EXPECT_EQ(dialog->GetHelpLabel(), "Open Folder");
        return m_answer;
    }

private:
    wxString* m_message;
    wxString* m_done;
    int m_answer;
};

struct QuestionCase {
    const char* name;
    int answer; // the question's button: Replace, Skip, Keep Both, Cancel
    const char* readme; // what readme.txt holds afterwards
    bool numbered;      // the archive's readme.txt written as "readme (2).txt"
    bool ran;
    const char* doneTail; // after the line of counts in the completion message

    friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
};

class ExistingQuestion : public ExtractDialogTest,
                         public ::testing::WithParamInterface<QuestionCase> {};

// The user edited readme.txt and art/notes.txt after an earlier run: extracting again asks once,
// with their count, and the answer holds for both.
TEST_P(ExistingQuestion, IsAskedOnceAndHoldsForTheRun)
{
    const QuestionCase& c = GetParam();
    write_text_file(scratch / "readme.txt", "mine");
    fs::create_directory(scratch / "art");
    write_text_file(scratch / "art/notes.txt", "mine too");
    ExtractDialog dialog(nullptr, archive, data, "", true);
    const wxString destination = Text(scratch.path());
    Destination(dialog)->SetValue(destination);
    wxString message, done;

    const int result = RunModal(dialog, [&] {
        const ExpectMessage question("2 files already exist in " + destination,
                                     "Extract Directory", wxICON_QUESTION, c.answer);
        if (c.ran) {
            wxTEST_DIALOG(Click(ExtractButton(dialog)), question,
                          ExpectCompletion(message, done));
        } else {
            wxTEST_DIALOG(Click(ExtractButton(dialog)), question);
            // Back to choosing, nothing changed: Extract can be pressed again.
            EXPECT_TRUE(ExtractButton(dialog)->IsShown());
            EXPECT_EQ(dialog.FindWindow("progress"), nullptr);
            dialog.EndModal(wxID_CANCEL);
        }
    });

    const disk_tree expected = expected_tree(recipe.entry_points[0].root);
    EXPECT_EQ(read_file(scratch / "readme.txt"), c.readme);
    EXPECT_EQ(read_file(scratch / "art/notes.txt"),
              c.readme == std::string("mine") ? "mine too" : expected.at("art/notes.txt"));
    EXPECT_EQ(fs::exists(scratch / "readme (2).txt"), c.numbered);
    EXPECT_EQ(fs::exists(scratch / "art/notes (2).txt"), c.numbered);
    if (c.numbered) {
        EXPECT_EQ(read_file(scratch / "readme (2).txt"), expected.at("readme.txt"));
    }
    if (!c.ran) {
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_FALSE(fs::exists(scratch / "packed.bin")) << "nothing is written after Cancel";
        return;
    }
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(fs::exists(scratch / "art/deep/deep.txt"));
    EXPECT_EQ(message, "Extracted data");
    const std::uint64_t files = c.answer == wxID_NO ? 4 : 6;
    std::uint64_t bytes = 0;
    for (const auto& [path, content] : expected)
        if (content != "<dir>" && (files == 6 || (path != "readme.txt" && path != "art/notes.txt")))
            bytes += content.size();
    const wxString counts = wxString::Format("%llu files (%.1f MB) to ",
                                             static_cast<unsigned long long>(files), bytes / 1e6) +
                            destination + " in ";
    EXPECT_TRUE(done.StartsWith(counts)) << done << "\nnot starting with " << counts;
    EXPECT_TRUE(done.EndsWith(c.doneTail)) << done;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExistingQuestion,
    ::testing::Values(
        QuestionCase{"Replace", wxID_YES, "Read me\n", false, true, " s"},
        QuestionCase{"Skip", wxID_NO, "mine", false, true, " s\n2 files already there skipped"},
        QuestionCase{"KeepBoth", wxID_HELP, "mine", true, true,
                     " s\n2 files kept beside the existing ones under numbered names"},
        QuestionCase{"Cancel", wxID_CANCEL, "mine", false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing of the run's own in the way, nothing asked; Open Folder hands the destination to the
// window's launcher.
TEST_F(ExtractDialogTest, CompletionOpensTheDestinationThroughTheLauncher)
{
    ExtractDialog dialog(nullptr, archive, art, "art/", true);
    const wxString destination = Text(scratch / "art");
    Destination(dialog)->SetValue(destination);
    wxString opened;
    dialog.SetFolderOpener([&](const wxString& path) {
        opened = path;
        return true;
    });
    wxString message, done;

    RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(destination, "Extract Directory", wxOK),
                      ExpectCompletion(message, done, wxID_HELP));
    });

    EXPECT_EQ(message, "Extracted art/");
    EXPECT_TRUE(done.StartsWith("3 files (")) << done;
    EXPECT_EQ(opened, destination);
}

// A run that fails before it wrote anything takes away the directories the question made for
// it; the directory that was there stays.
TEST_F(ExtractDialogTest, AFailedRunRemovesTheDestinationItMadeAndLeftEmpty)
{
    sga_test::FileSpec& readme = recipe.entry_points[0].root.files[0];
    readme.storage = sga_test::Storage::zlib;
    readme.packed = sga_test::to_bytes("not zlib at all");
    archive = open_built(sga_test::build_archive(recipe));
    ExtractDialog dialog(nullptr, archive, child_directory(*archive, nullptr, "data"), "", true);
    const wxString destination = Text(scratch / "new/deeper");
    Destination(dialog)->SetValue(destination);

    RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(destination, "Extract Directory", wxOK),
                      ExpectMessage("Could not fully decompress data of readme.txt",
                                    "Extract Directory", wxICON_ERROR));
        dialog.Close();
    });

    EXPECT_FALSE(fs::exists(scratch / "new"));
    EXPECT_TRUE(fs::is_directory(scratch.path()));
}

// --- Names from the archive, paths from the user ------------------------------------------------

// The two ways an archive reached outside the documents directory: a directory stored as
// "..\.ssh" (shown as ".ssh") and a file whose stored name holds '/'. Extract on the proposal
// writes below the documents directory and nowhere else.
TEST_F(ExtractDialogTest, HostileNamesAreProposedAndWrittenInsideTheDocumentsDirectory)
{
    sga_test::DirSpec ssh{.name = ".ssh",
                          .files = {{.name = "authorized_keys", .content = sga_test::to_bytes("key")}},
                          .stored_name = "..\\.ssh"};
    sga_test::DirSpec root{.files = {{.name = "../../.bashrc", .content = sga_test::to_bytes("rc")}},
                           .dirs = {ssh}};
    archive = open_built(sga_test::build_archive({.entry_points = {{.name = "e", .root = root}}}));
    const void* entry = child_directory(*archive, nullptr, "e");
    const std::string home = wxGetHomeDir().utf8_string();
    const wxString documents = WithTrailingSeparator(wxStandardPaths::Get().GetDocumentsDir());
    ASSERT_TRUE(documents.StartsWith(wxString::FromUTF8(home + "/")));

    struct Case {
        const void* item;
        std::string name; // as the window passes it
        bool isDirectory;
        const char* belowDocuments;
        const char* written; // below the documents directory
        const char* expected;
    };
    const Case cases[] = {
        {child_directory(*archive, entry, ".ssh"), "../.ssh/", true, "__/.ssh/",
         "__/.ssh/authorized_keys", "key"},
        {child_file(*archive, entry, "../../.bashrc"), "../../.bashrc", false, ".._.._.bashrc",
         ".._.._.bashrc", "rc"},
    };
    for (const Case& c : cases) {
        ExtractDialog dialog(nullptr, archive, c.item, c.name, c.isDirectory);
        const wxString proposed = Destination(dialog)->GetValue();
        EXPECT_EQ(proposed, documents + c.belowDocuments);
        EXPECT_TRUE(lies_inside(documents.ToStdWstring(), proposed.ToStdWstring()));

        const wxString caption = dialog.GetTitle();
        const wxString prompted =
            c.isDirectory ? proposed : wxFileName(proposed).GetPath(wxPATH_GET_VOLUME);
        RunModal(dialog, [&] {
            if (wxFileName::DirExists(prompted)) {
                wxTEST_DIALOG(Click(ExtractButton(dialog)),
                              ExpectExtracted(Text(c.name), caption));
            } else {
                wxTEST_DIALOG(Click(ExtractButton(dialog)),
                              ExpectCreatePrompt(prompted, caption, wxOK),
                              ExpectExtracted(Text(c.name), caption));
            }
        });
        EXPECT_EQ(read_file((documents + c.written).utf8_string()), c.expected);
    }
    EXPECT_FALSE(fs::exists(home + "/.ssh"));
    EXPECT_FALSE(fs::exists(home + "/.bashrc"));
    // The home directory outlives the test: later proposals must not start in what it made.
    fs::remove_all((documents + "__").utf8_string());
    fs::remove((documents + ".._.._.bashrc").utf8_string());
    RememberExtractDirectory(wxString());
}

TEST_F(ExtractDialogTest, ATypedTildeIsTheHomeDirectory)
{
    ExtractDialog dialog(nullptr, archive, notes, "art/notes.txt", false);
    Destination(dialog)->SetValue("~/typed/notes.txt");
    const wxString home = wxGetHomeDir();

    RunModal(dialog, [&] {
        wxTEST_DIALOG(Click(ExtractButton(dialog)),
                      ExpectCreatePrompt(home + "/typed", "Extract File", wxOK),
                      ExpectExtracted("art/notes.txt", "Extract File"));
    });

    EXPECT_EQ(read_file((home + "/typed/notes.txt").utf8_string()), "notes\n");
    EXPECT_FALSE(fs::exists("~"));
    fs::remove_all((home + "/typed").utf8_string());
    RememberExtractDirectory(wxString());
}

} // namespace
