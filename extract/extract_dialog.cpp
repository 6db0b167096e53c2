// The extract dialog: destination field and choosers, and the run driven from its Extract button.
#include "extract/extract_dialog.h"

#include <algorithm>

#include <wx/button.h>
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
#include "extract/gauge_progress.h"
#include "extract/path_component.h"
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

} // namespace

ExtractDialog::ExtractDialog(wxWindow* parent, std::shared_ptr<Archive> archive, const void* item,
                             std::string name, bool isDirectory)
    : wxDialog(parent, wxID_ANY, wxString("Extract ") + (isDirectory ? "Directory" : "File"),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_archive(std::move(archive)), m_item(item), m_name(std::move(name))
{
    const wxString shownName(name_text(m_name));

    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 3, 3);
    grid->AddGrowableCol(1, 1);

    auto* extractingLabel = new wxStaticText(this, wxID_ANY, "Extracting:");
    wxFont bold = extractingLabel->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    extractingLabel->SetFont(bold);
    grid->Add(extractingLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(shownName)), 1,
              wxALIGN_CENTER_VERTICAL, 0);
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
    m_proposedTail = ProposedTail(*m_archive, m_item, m_name, isDirectory);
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

    Bind(wxEVT_CLOSE_WINDOW, &ExtractDialog::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &ExtractDialog::OnCharHook, this);

    topSizer->SetSizeHints(this);
    SetSizer(topSizer);
    Layout();
}

ExtractDialog::~ExtractDialog()
{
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
    if (chooser.ShowModal() == wxID_OK)
        m_destination->SetValue(chooser.GetPath());
}

void ExtractDialog::ExtractFile()
{
    try {
        m_state = RunState::choosing;
        // Nothing is asked or created for an entry whose content cannot be read.
        require_file_content(*m_archive, m_item, native_path_text(name_text(m_name)));
        const wxString destination = ExpandHome(m_destination->GetValue());
        if (!EnsureDirectoryExists(wxFileName(destination).GetPath(wxPATH_GET_VOLUME)))
            return;
        m_state = RunState::running;
        write_entry_to_file(*m_archive, m_item, NativePath(destination),
                            native_path_text(name_text(m_name)));
        RememberExtractDirectory(ChosenBaseDirectory(destination, m_proposedTail, false));
        ReportCompletion();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

void ExtractDialog::ExtractDirectory()
{
    try {
        m_state = RunState::choosing;
        // Read once: editing the field while the run yields changes nothing for this run.
        const wxString destination = ExpandHome(m_destination->GetValue());
        if (!EnsureDirectoryExists(destination))
            return;
        m_state = RunState::running;
        ShowProgressDisplay();
        GaugeProgress progress(this, m_gauge, m_status, &m_stopRequested);
        const extract_counts counts =
            extract_directory(*m_archive, m_item, NativePath(destination), progress);
        if (counts.stopped) {
            ReportStopped(counts.files);
            return;
        }
        RememberExtractDirectory(ChosenBaseDirectory(destination, m_proposedTail, true));
        ReportCompletion();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

bool ExtractDialog::EnsureDirectoryExists(const wxString& path)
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
    for (const std::string& directory : missing_directories(native))
        make_directory(directory);
    return true;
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
    GetSizer()->Add(m_gauge, 0, wxEXPAND | wxALL, 2);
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
    wxSafeYield(this, false);
}

void ExtractDialog::ReportCompletion()
{
    EndRunDisplay();
    m_state = RunState::done;
    wxMessageBox("Extracted " + wxString(name_text(m_name)), GetTitle(),
                 wxOK | wxICON_INFORMATION | wxCENTRE, this);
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
    m_stopRequested = true;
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
