// The extract dialog: destination field and choosers, and the run driven from its Extract button.
#include "extract/extract_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "archive/name_text.h"
#include "archive/number_text.h"
#include "extract/destination_choice.h"
#include "extract/disk_output.h"
#include "extract/extract_directory.h"
#include "extract/path_component.h"
#include "extract/run_plan.h"
#include "extract/write_entry.h"

namespace {

// Disk paths are UTF-8, as the run writes the archive's names.
std::string NativePath(const wxString& path) { return std::string(path.utf8_str()); }

// Error texts are UTF-8; one from elsewhere that is not still shows, byte for byte.
wxString MessageText(const char* text)
{
    wxString message = wxString::FromUTF8(text);
    if (message.empty() && *text)
        message = wxString(text, wxConvISO8859_1);
    return message;
}

// What a proposal adds to its base: `name` is the caller's archive path of the item; for a file
// it ends with the file's own name, which is one component even if it holds a separator.
wxString ProposedTail(const Archive& archive, const void* item, const std::string& name,
                      bool isDirectory)
{
    if (isDirectory)
        return wxString(proposed_destination(L"", name_text(name), std::nullopt));
    const range<const char*> stored = archive.name(item);
    std::string_view fileName(stored.begin, stored.length());
    std::string_view directory(name);
    if (!fileName.empty() && directory.size() >= fileName.size() &&
        directory.substr(directory.size() - fileName.size()) == fileName) {
        directory.remove_suffix(fileName.size());
    } else {
        const std::size_t cut = directory.rfind('/');
        fileName = cut == std::string_view::npos ? directory : directory.substr(cut + 1);
        directory = directory.substr(0, directory.size() - fileName.size());
    }
    return wxString(proposed_destination(L"", name_text(directory), name_text(fileName)));
}

// The gauge counts in thousandths of the bytes to write.
constexpr int gauge_steps = 1000;
// At most about 20 repaints a second: the run's counters are read, never pushed.
constexpr int repaint_milliseconds = 50;

wxString Megabytes(std::uint64_t bytes)
{
    return wxString::Format("%.1f", static_cast<double>(bytes) / 1e6);
}

wxString FileCount(std::uint64_t files)
{
    return wxString::Format("%llu %s", static_cast<unsigned long long>(files),
                            files == 1 ? "file" : "files");
}

// An entry point is passed with an empty path: it is named by its own name instead.
wxString EntryPointName(const Archive& archive, const void* item, const std::string& name,
                        bool isDirectory)
{
    if (!isDirectory || !name.empty() || item == nullptr || item == corrupt_item)
        return wxString();
    const char* path = archive.directory_path(item);
    if (path && *path)
        return wxString();
    return wxString(name_text(archive.name(item)));
}

} // namespace

ExtractDialog::ExtractDialog(wxWindow* parent, std::shared_ptr<Archive> archive, const void* item,
                             std::string name, bool isDirectory)
    : wxDialog(parent, wxID_ANY, wxString("Extract ") + (isDirectory ? "Directory" : "File"),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_archive(std::move(archive)), m_item(item), m_name(std::move(name))
{
    // An entry point goes into a folder of its own name, not loose into the base folder where
    // its files would meet the user's own.
    const wxString entryPoint = EntryPointName(*m_archive, m_item, m_name, isDirectory);
    m_shownName = entryPoint.empty() ? wxString(name_text(m_name)) : entryPoint;
    const wxString& shownName = m_shownName;

    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 3, 3);
    grid->AddGrowableCol(1, 1);

    auto* extractingLabel = new wxStaticText(this, wxID_ANY, "Extracting:");
    wxFont bold = extractingLabel->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    extractingLabel->SetFont(bold);
    grid->Add(extractingLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(shownName),
                               wxDefaultPosition, wxDefaultSize, 0, "extracting"),
              1, wxALIGN_CENTER_VERTICAL, 0);
    grid->AddSpacer(0);

    auto* destinationLabel = new wxStaticText(this, wxID_ANY, "Destination:");
    destinationLabel->SetFont(bold);
    grid->Add(destinationLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0);
    m_destination = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "destination");
    grid->Add(m_destination, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    auto* browse = new wxButton(this, wxID_ANY, "Browse...", wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "browse");
    grid->Add(browse, 0, wxALIGN_CENTER_VERTICAL, 0);
    if (isDirectory)
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseDirectory(); });
    else
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseFile(); });

    // Made of safe names only, so it lies inside the base (the default directory ends in a
    // separator). Safe names hold no slashes: every one left joins two names, and shows as the
    // platform's separator.
    m_proposedTail = entryPoint.empty()
                         ? ProposedTail(*m_archive, m_item, m_name, isDirectory)
                         : wxString(safe_path_component(entryPoint.ToStdWstring())) + "/";
    m_proposedTail.Replace("/", wxString(wxFILE_SEP_PATH));
    m_destination->SetValue(DefaultExtractDirectory() + m_proposedTail);
    // The control's default width shows only a dozen characters of the proposed path: make room
    // for it, within reason.
    const int charWidth = m_destination->GetCharWidth();
    const int pathWidth = m_destination->GetTextExtent(m_destination->GetValue()).x + 2 * charWidth;
    m_destination->SetMinSize(
        wxSize(std::clamp(pathWidth, 40 * charWidth, 80 * charWidth), -1));

    topSizer->Add(grid, 1, wxEXPAND | wxALL, 3);
    m_buttonSizer = CreateSeparatedButtonSizer(wxOK | wxCANCEL);
    topSizer->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 3);

    // Bound on the button itself and not skipped, so the dialog's own wxID_OK handling, which
    // would close it, never runs: only a finished run closes the dialog.
    auto* extract = static_cast<wxButton*>(FindWindow(wxID_OK));
    extract->SetLabel("Extract");
    if (isDirectory)
        extract->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExtractDirectory(); });
    else
        extract->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExtractFile(); });

    // During a run the button asks for a stop instead of ending the dialog under the run.
    m_stop = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
    m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (m_state == RunState::running)
            RequestStop();
        else
            event.Skip();
    });

    m_repaint.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Repaint(); });
    m_openFolder = [](const wxString& path) { return wxLaunchDefaultApplication(path); };

    Bind(wxEVT_CLOSE_WINDOW, &ExtractDialog::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &ExtractDialog::OnCharHook, this);

    topSizer->SetSizeHints(this);
    SetSizer(topSizer);
    Layout();
}

ExtractDialog::~ExtractDialog()
{
    // Never left running: a run's dialog cannot close before the run has ended.
    if (m_worker.joinable()) {
        m_progress->request_stop();
        m_worker.join();
    }
    m_repaint.Stop();
    // Once taken out of the layout, the button row belongs to no one else.
    if (m_buttonSizerDetached)
        delete m_buttonSizer;
}

void ExtractDialog::OnBrowseDirectory()
{
    wxDirDialog chooser(this, wxDirSelectorPromptStr, m_destination->GetValue(),
                        wxDD_DEFAULT_STYLE);
    if (chooser.ShowModal() == wxID_OK)
        m_destination->SetValue(chooser.GetPath());
}

void ExtractDialog::OnBrowseFile()
{
    const wxString proposed = m_destination->GetValue();
    const wxFileName path(proposed);
    wxFileDialog chooser(this, "Choose where to extract file:", path.GetPath(wxPATH_GET_VOLUME),
                         path.GetFullName(), SaveFileWildcard(proposed),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() == wxID_OK) {
        m_destination->SetValue(chooser.GetPath());
        // Its own question covered replacing the file.
        m_confirmedFile = chooser.GetPath();
    }
}

void ExtractDialog::ExtractFile()
{
    if (m_state == RunState::running)
        return;
    try {
        m_state = RunState::choosing;
        const std::string itemPath = native_path_text(name_text(m_name));
        // Nothing is asked or created for an entry whose content cannot be read.
        require_file_content(*m_archive, m_item, itemPath);
        const wxString destination = ExpandHome(m_destination->GetValue());
        const wxFileName chosen(destination);
        const wxString folder = chosen.GetPath(wxPATH_GET_VOLUME);
        created_directories made;
        if (!EnsureDirectoryExists(folder, made))
            return;
        existing_files existing = existing_files::skip;
        const output_directory into = output_directory::open(NativePath(folder));
        const std::string name = NativePath(chosen.GetFullName());
        if (into && existing_file(into, name)) {
            if (destination == m_confirmedFile) {
                existing = existing_files::replace;
            } else {
                const auto answer = AskAboutExisting(1, folder);
                if (!answer)
                    return;
                existing = *answer;
            }
        }
        const std::uint64_t size =
            m_archive->property(m_item, file_property::size).value_or(0);
        const std::shared_ptr<Archive> archive = m_archive;
        const void* item = m_item;
        const std::string folderPath = NativePath(folder);
        const std::string wholePath = NativePath(destination);
        const RunOutcome outcome = RunOffThread(
            [=](counted_progress& progress) {
                extract_counts counts;
                const output_directory directory = output_directory::open(folderPath);
                const std::optional<std::string> target =
                    directory ? name_for_new_file(directory, name, existing) : name;
                progress.status(name_text(name));
                if (!target) {
                    counts.skipped = 1;
                    progress.skipped(size);
                    return counts;
                }
                const std::string written =
                    *target == name ? wholePath
                                    : (wxFileName(folder, wxString::FromUTF8(*target))
                                           .GetFullPath()
                                           .utf8_string());
                counts.bytes = write_entry_to_file(*archive, item, written, itemPath);
                counts.files = 1;
                counts.renamed = *target == name ? 0 : 1;
                progress.written(counts.bytes);
                return counts;
            },
            1, size);
        if (outcome.error) {
            made.remove_empty();
            throw std::runtime_error(*outcome.error);
        }
        made.keep();
        RememberExtractDirectory(ChosenBaseDirectory(destination, m_proposedTail, false));
        ReportCompletion(outcome.counts, destination, folder);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void ExtractDialog::ExtractDirectory()
{
    if (m_state == RunState::running)
        return;
    try {
        m_state = RunState::choosing;
        // Read once: editing the field while the run goes changes nothing for this run.
        const wxString destination = ExpandHome(m_destination->GetValue());
        created_directories made;
        if (!EnsureDirectoryExists(destination, made))
            return;
        const std::string native = NativePath(destination);
        // A destination made just now holds nothing to clash with.
        const run_plan plan =
            plan_directory_run(*m_archive, m_item, native, std::string(), made.empty());
        // Where nothing was there before the run, nothing that appears meanwhile is replaced.
        existing_files existing = existing_files::skip;
        if (plan.existing > 0) {
            const auto answer = AskAboutExisting(plan.existing, destination);
            if (!answer)
                return;
            existing = *answer;
        }
        ShowProgressDisplay();
        const std::shared_ptr<Archive> archive = m_archive;
        const void* item = m_item;
        const RunOutcome outcome = RunOffThread(
            [=](counted_progress& progress) {
                return extract_directory(*archive, item, native, progress, 0, std::string(),
                                         existing);
            },
            plan.files, plan.bytes);
        if (outcome.error) {
            made.remove_empty();
            throw std::runtime_error(*outcome.error);
        }
        if (outcome.counts.stopped) {
            made.remove_empty();
            ReportStopped(outcome.counts.files);
            return;
        }
        made.keep();
        RememberExtractDirectory(ChosenBaseDirectory(destination, m_proposedTail, true));
        ReportCompletion(outcome.counts, destination, destination);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

bool ExtractDialog::EnsureDirectoryExists(const wxString& path, created_directories& made)
{
    const std::string native = NativePath(path);
    if (directory_exists(native))
        return true;
    // One question covers every missing level.
    const int answer = wxMessageBox("Directory '" + path +
                                        "' doesn't exist, do you want to create it?",
                                    GetTitle(), wxOK | wxCANCEL | wxICON_QUESTION | wxCENTRE,
                                    this);
    if (answer != wxOK)
        return false;
    made = created_directories::make(native);
    return true;
}

// Asked once, before anything is written; the answer holds for the whole run. Nothing when the
// user cancels.
std::optional<existing_files> ExtractDialog::AskAboutExisting(std::uint64_t existing,
                                                              const wxString& where)
{
    wxMessageDialog question(
        this,
        wxString::Format("%s already %s in %s", FileCount(existing),
                         existing == 1 ? "exists" : "exist", where),
        GetTitle(), wxYES_NO | wxCANCEL | wxHELP | wxICON_QUESTION | wxCENTRE);
    question.SetExtendedMessage(existing == 1
                                    ? "Replace it, skip it, or keep both (the new one numbered)?"
                                    : "Replace them, skip them, or keep both (the new ones "
                                      "numbered)?");
    question.SetYesNoCancelLabels("Replace", "Skip", "Cancel");
    question.SetHelpLabel("Keep Both");
    switch (question.ShowModal()) {
    case wxID_YES:
        return existing_files::replace;
    case wxID_NO:
        return existing_files::skip;
    case wxID_HELP:
        return existing_files::keep_both;
    default:
        return std::nullopt;
    }
}

// The work goes to a thread of its own (and the engine's workers); this thread waits in one
// event loop of its own, repainting from the run's counters, until the run has ended.
ExtractDialog::RunOutcome ExtractDialog::RunOffThread(RunWork work, std::uint64_t files,
                                                      std::uint64_t bytes)
{
    m_state = RunState::running;
    m_progress = std::make_shared<counted_progress>();
    m_runFiles = files;
    m_runBytes = bytes;
    m_runStart = std::chrono::steady_clock::now();
    m_runFinished.store(false);
    // Nothing starts a second run meanwhile; the destination was read, editing it changes
    // nothing for this run.
    if (wxWindow* extract = FindWindow(wxID_OK))
        extract->Disable();
    auto outcome = std::make_shared<RunOutcome>();
    m_worker = std::thread([this, outcome, progress = m_progress, work = std::move(work)] {
        try {
            outcome->counts = work(*progress);
        } catch (const std::exception& error) {
            outcome->error = error.what();
        } catch (...) {
            outcome->error = "The extraction failed";
        }
        m_runFinished.store(true, std::memory_order_release);
    });
    {
        // Every other window waits, as for a modal dialog; this one stays live.
        wxWindowDisabler others(this);
        wxGUIEventLoop loop;
        m_runLoop = &loop;
        Repaint();
        m_repaint.Start(repaint_milliseconds);
        if (!m_runFinished.load(std::memory_order_acquire))
            loop.Run();
        m_repaint.Stop();
        m_runLoop = nullptr;
    }
    m_worker.join();
    m_runSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
    Repaint();
    if (wxWindow* extract = FindWindow(wxID_OK))
        extract->Enable();
    return *outcome;
}

void ExtractDialog::Repaint()
{
    if (m_runFinished.load(std::memory_order_acquire) && m_runLoop && m_runLoop->IsRunning())
        m_runLoop->Exit();
    if (!m_progress || !m_gauge)
        return;
    const counted_progress::snapshot now = m_progress->read();
    const double share = m_runBytes > 0 ? static_cast<double>(now.bytes) / m_runBytes
                         : m_runFiles > 0 ? static_cast<double>(now.files) / m_runFiles
                                          : 1.0;
    const int steps = static_cast<int>(std::clamp(share, 0.0, 1.0) * gauge_steps);
    if (m_gauge->GetRange() != gauge_steps)
        m_gauge->SetRange(gauge_steps);
    if (m_gauge->GetValue() != steps)
        m_gauge->SetValue(steps);

    wxString counts = wxString::Format("%llu of %s, %s of %s MB",
                                       static_cast<unsigned long long>(now.files),
                                       FileCount(m_runFiles), Megabytes(now.bytes),
                                       Megabytes(m_runBytes));
    // Once a second of the run has shown its pace.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
    if (elapsed >= 1 && now.bytes > 0 && now.bytes < m_runBytes) {
        const double left = elapsed * static_cast<double>(m_runBytes - now.bytes) / now.bytes;
        counts += wxString::Format(", about %.0f s left", std::max(1.0, left));
    }
    if (m_counts->GetLabel() != counts)
        m_counts->SetLabel(counts);
    if (!now.current.empty()) {
        const wxString name(now.current);
        if (m_status->GetLabelText() != name)
            m_status->SetLabelText(name);
    }
    if (m_repaintObserved)
        m_repaintObserved(static_cast<double>(m_gauge->GetValue()) / m_gauge->GetRange());
}

void ExtractDialog::ShowProgressDisplay()
{
    // Hiding the whole row also hides its separator line, which would otherwise stay drawn
    // where the row was.
    m_buttonSizer->ShowItems(false);
    GetSizer()->Detach(m_buttonSizer);
    m_buttonSizerDetached = true;

    GetSizer()->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLI_HORIZONTAL),
                    0, wxEXPAND | wxALL, 4);
    m_gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "progress");
    // A long path is shortened in the middle on screen instead of running off the dialog's edge.
    m_status = new wxStaticText(this, wxID_ANY, "Initialising extraction...", wxDefaultPosition,
                                wxDefaultSize, wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE,
                                "status");
    m_counts = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE, "counts");
    GetSizer()->Add(m_gauge, 0, wxEXPAND | wxALL, 2);
    GetSizer()->Add(m_counts, 0, wxEXPAND | wxALL, 2);
    GetSizer()->Add(m_status, 0, wxEXPAND | wxALL, 2);

    // Cancel alone comes back below the progress, as the way to stop the run.
    if (wxSizer* row = m_stop->GetContainingSizer())
        row->Detach(m_stop);
    m_stop->SetLabel("Stop");
    m_stop->Show();
    auto* stopRow = new wxBoxSizer(wxHORIZONTAL);
    stopRow->AddStretchSpacer();
    stopRow->Add(m_stop, 0, wxALL, 3);
    GetSizer()->Add(stopRow, 0, wxEXPAND | wxALL, 2);

    GetSizer()->SetSizeHints(this);
    Layout();
}

// The design's line first, then what was done, with the way to the files.
void ExtractDialog::ReportCompletion(const extract_counts& counts, const wxString& destination,
                                     const wxString& folder)
{
    EndRunDisplay();
    m_state = RunState::done;
    wxString done = wxString::Format("%s (%s MB) to %s in %.1f s", FileCount(counts.files),
                                     Megabytes(counts.bytes), destination, m_runSeconds);
    if (counts.skipped > 0)
        done += wxString::Format("\n%s already there skipped", FileCount(counts.skipped));
    if (counts.renamed > 0)
        done += wxString::Format("\n%s kept beside the existing ones under numbered names",
                                 FileCount(counts.renamed));
    wxMessageDialog box(this, "Extracted " + m_shownName, GetTitle(),
                        wxOK | wxHELP | wxICON_INFORMATION | wxCENTRE);
    box.SetExtendedMessage(done);
    box.SetHelpLabel("Open Folder");
    if (box.ShowModal() == wxID_HELP && !m_openFolder(folder))
        wxMessageBox("No application could open " + folder, GetTitle(),
                     wxOK | wxICON_ERROR | wxCENTRE, this);
    if (IsModal())
        EndModal(wxID_OK);
}

// The run ended before its last item at the user's request: what was written stays, and the
// dialog says so instead of claiming the extraction.
void ExtractDialog::ReportStopped(std::uint64_t files)
{
    EndRunDisplay();
    m_state = RunState::done;
    wxMessageBox(wxString::Format("Stopped: %s %s written before the stop %s kept",
                                  format_count(files), files == 1 ? "file" : "files",
                                  files == 1 ? "was" : "were"),
                 GetTitle(), wxOK | wxICON_INFORMATION | wxCENTRE, this);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// Stop has nothing left to stop; the dialog ends as it did before there was one.
void ExtractDialog::EndRunDisplay()
{
    if (m_gauge)
        m_stop->Hide();
}

// Taken at the run's next yield, before its next item; the file being written is finished.
void ExtractDialog::RequestStop()
{
    if (m_progress)
        m_progress->request_stop();
    m_stop->SetLabel("Stopping...");
    m_stop->Disable();
}

// The framework's default for an exception leaving a handler ends the program; an error must
// end only the run, so it is shown here and the dialog is left as the error found it.
void ExtractDialog::ReportFailure(const std::exception& error)
{
    EndRunDisplay();
    m_state = RunState::failed;
    wxMessageBox(MessageText(error.what()), GetTitle(), wxOK | wxICON_ERROR | wxCENTRE, this);
}

void ExtractDialog::OnClose(wxCloseEvent& event)
{
    // A run that yields must not lose its dialog under it: closing asks it to stop, and the
    // dialog closes once it has.
    if (m_state == RunState::running && event.CanVeto()) {
        RequestStop();
        event.Veto();
        return;
    }
    // After a failed run the buttons may be hidden, and with them the default ways out.
    if (m_state == RunState::failed) {
        EndWithoutRun();
        return;
    }
    event.Skip();
}

void ExtractDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        if (m_state == RunState::running) {
            RequestStop();
            return;
        }
        if (m_state == RunState::failed) {
            EndWithoutRun();
            return;
        }
    }
    event.Skip();
}

void ExtractDialog::EndWithoutRun()
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
