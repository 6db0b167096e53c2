// The test's worker posts its updates with CallAfter; everything that touches a control runs on
// the GUI thread.
#include "verify/test_dialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "archive/number_text.h"

// Runs an archive test in the background and shows its course in a dialog. The constructor builds
// the controls first and starts the worker last; CallAfter carries each update to Apply, which
// adds rows, moves the gauge and, on the finished update, sets the summary. m_paths grows in step
// with the list's rows, so a row number finds the path for the go-to callback. Closing asks the
// test to stop, and the destructor waits for it.
const char* const TestDialog::windowName = "tarnwick-test-dialog";

namespace {

// The gauge takes whole numbers, so a fraction done is scaled by this: 0.25 becomes 250.
constexpr int gaugeRange = 1000;

wxString text_of(const std::string& utf8) { return wxString::FromUTF8(utf8); }

} // namespace

TestDialog::TestDialog(wxWindow* parent, std::shared_ptr<Archive> archive, wxString archiveName)
    : wxDialog(parent, wxID_ANY, "Test Archive", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, windowName),
      m_archive(std::move(archive)), m_archiveName(std::move(archiveName))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_result = new wxStaticText(this, wxID_ANY, "Testing " + m_archiveName + "...");
    top->Add(m_result, 0, wxEXPAND | wxALL, 10);
    m_gauge = new wxGauge(this, wxID_ANY, gaugeRange, wxDefaultPosition, wxSize(420, -1));
    top->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(760, 260),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn("Path", wxLIST_FORMAT_LEFT, 260);
    m_list->AppendColumn("Problem", wxLIST_FORMAT_LEFT, 480);
    m_list->Hide(); // shown when there is something to list
    top->Add(m_list, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_copy = new wxButton(this, wxID_COPY, "&Copy List");
    m_copy->Disable();
    m_stop = new wxButton(this, wxID_STOP, "&Stop");
    m_close = new wxButton(this, wxID_CLOSE, "Close");
    buttons->Add(m_copy, 0, wxRIGHT, 10);
    buttons->AddStretchSpacer();
    buttons->Add(m_stop, 0, wxRIGHT, 10);
    buttons->Add(m_close);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Escape acts as a press of Close, so it takes the same way out through OnClose.
    SetEscapeId(wxID_CLOSE);

    m_copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyReport(); });
    m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Comes first because Apply takes a disabled Stop as the sign to leave "Stopping..."
        // standing while late progress updates arrive.
        DisableStop();
        m_result->SetLabel("Stopping...");
        if (m_test)
            m_test->stop();
    });
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    // A problem too long for its column reads whole as the row's tooltip.
    m_list->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        // Off the rows HitTest gives -1, which makes the tip empty.
        const long row = m_list->HitTest(event.GetPosition(), flags);
        const wxString tip =
            row >= 0 ? m_list->GetItemText(row, 0) + ": " + m_list->GetItemText(row, 1) : wxString();
        // Motion events come in a stream; the tip is set only when its text changes.
        if (m_list->GetToolTipText() != tip)
            m_list->SetToolTip(tip);
    });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        const long row = event.GetIndex();
        if (m_goTo && row >= 0 && static_cast<std::size_t>(row) < m_paths.size())
            m_goTo(m_paths[static_cast<std::size_t>(row)]);
    });
    Bind(wxEVT_CLOSE_WINDOW, &TestDialog::OnClose, this);

    // Created once all controls exist, since updates may be posted from here on.
    m_test = std::make_unique<background_test>(
        m_archive, nullptr, std::string(), [this](background_test::update update) {
            // On the test's thread: queue it for the GUI thread, touch nothing here.
            CallAfter([this, u = std::move(update)]() mutable { Apply(std::move(u)); });
        });
}

TestDialog::~TestDialog()
{
    // Joined before the controls go; updates still queued are dropped with the dialog.
    m_test.reset();
}

void TestDialog::OnClose(wxCloseEvent&)
{
    if (m_test)
        m_test->stop();
    // A modeless dialog has to be destroyed explicitly. Destroy puts the deletion off, so this
    // handler still returns into a live object.
    Destroy();
}

void TestDialog::Apply(background_test::update update)
{
    // Read before the loop adds rows, after which the count would no longer be zero.
    const bool first_rows = m_list->GetItemCount() == 0 && !update.findings.empty();
    for (const finding& f : update.findings) {
        const long row = m_list->InsertItem(m_list->GetItemCount(),
                                            f.path.empty() ? m_archiveName : text_of(f.path));
        m_list->SetItem(row, 1,
                        (f.level == severity::warning ? "warning: " : "") + text_of(f.problem));
        // Keeps the path as found, even when empty, although the row then shows the archive's
        // name.
        m_paths.push_back(f.path);
    }
    const test_progress& p = update.progress;
    // Bytes are preferred; files serve when there are no bytes to count, so 3 of 4 empty files
    // give 0.75 and a gauge of 750. With both totals zero the gauge stays put, which avoids
    // dividing by zero.
    if (p.bytes_total > 0 || p.files_total > 0) {
        const double done = p.bytes_total > 0 ? double(p.bytes_done) / double(p.bytes_total)
                                              : double(p.files_done) / double(p.files_total);
        m_gauge->SetValue(static_cast<int>(done * gaugeRange));
    }
    if (!update.finished) {
        if (m_stop->IsEnabled())
            m_result->SetLabel(wxString::Format("Testing %s: %s of %s files", m_archiveName,
                                                format_count(p.files_done),
                                                format_count(p.files_total)));
    } else {
        m_running = false;
        DisableStop();
        if (!update.error.empty()) {
            m_summary = text_of(update.error);
        } else {
            m_report = std::move(update.report);
            // A stopped test without findings must not read as "No problems found", so it goes to
            // summary_text.
            m_summary = m_report->findings.empty() && !m_report->stopped
                            ? wxString::Format("No problems found in %s files",
                                               format_count(m_report->files))
                            : text_of(summary_text(*m_report, true));
            // A stopped test leaves the gauge where it got to.
            if (!m_report->stopped)
                m_gauge->SetValue(gaugeRange);
        }
        m_result->SetLabel(m_summary);
        m_copy->Enable(m_list->GetItemCount() > 0);
        Layout();
    }
    if (first_rows) {
        // The dialog grows to make room for the list it was built without, and stays centred.
        m_list->Show();
        // The hidden list took no room in the sizer, so the minimum size is worked out again.
        GetSizer()->SetSizeHints(this);
        Fit();
        CentreOnParent();
    }
}

void TestDialog::DisableStop()
{
    // Disabled while it has the focus, Stop would leave the dialog with none, and Escape and
    // Enter with nowhere to go: Close takes it first.
    if (wxWindow::FindFocus() == m_stop)
        m_close->SetFocus();
    m_stop->Disable();
}

wxString TestDialog::GetResultText() const { return m_result->GetLabel(); }

wxString TestDialog::GetReportText() const
{
    wxString text;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        text += m_list->GetItemText(row, 0) + ": " + m_list->GetItemText(row, 1) + "\n";
    // Until the test has finished there is no summary, and the text holds just the rows so far.
    if (!m_running)
        text += m_summary + "\n";
    return text;
}

void TestDialog::CopyReport()
{
    wxClipboardLocker locker;
    if (!locker)
        return;
    // The clipboard takes ownership of the data object.
    wxTheClipboard->SetData(new wxTextDataObject(GetReportText()));
    // Flush keeps the text available after the program exits.
    wxTheClipboard->Flush();
}
