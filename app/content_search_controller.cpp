// The Find in Files window, its search thread and the rows it hands over.
#include "app/content_search_controller.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/content_result_list.h"
#include "app/go_to_file.h"
#include "merged/content_search_worker.h"
#include "merged/merged_archive.h"
#include "models/file_list_format.h"

namespace {

// Searches the shown archive for a text and keeps the rows found for a virtual list. StartSearch
// hands the query to the worker and keeps the generation it returns; the worker's callback queues
// a call on the window's thread, where Apply takes updates of that generation alone and appends
// their rows. The list draws its cells through GetCellText, and GoToResult turns a row back into a
// place in the tree. Stopping, or showing another archive, resets m_generation and m_searching, so
// updates still under way are dropped.
enum { Col_Path, Col_Line, Col_Text, Col_From };

wxString Count(std::uint64_t value, const char* one, const char* many)
{
    return wxString::FromUTF8(format_count(value)) + " " + (value == 1 ? one : many);
}

} // namespace

ContentSearchController::ContentSearchController(const BrowserParts& parts, int menuId)
    : m_parts(parts)
{
    // The search's thread says when there is something to take, and the window's thread takes
    // it: however busy the window is, the rows wait in one place. The worker stops before the
    // controller goes, and the frame's queue goes with the frame.
    m_worker = std::make_unique<content_search_worker>([this] {
        // CallAfter queues the call for the frame's event loop, so the rows and widgets are
        // changed on the window's thread and need no lock. A call that finds nothing left to take
        // does nothing.
        m_parts.window.CallAfter([this] {
            if (std::optional<content_search_update> update = m_worker->take())
                Apply(std::move(*update));
        });
    });

    m_parts.window.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowWindow(); }, menuId);
    m_parts.window.Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(m_archive != nullptr); }, menuId);
    m_parts.notifications.OnArchiveShown(
        [this](const std::shared_ptr<Archive>& archive, const wxString&) { ArchiveShown(archive); });
}

ContentSearchController::~ContentSearchController()
{
    // Reset by hand because the member would otherwise go only after this body, when the window
    // its updates write to is already deleted.
    m_worker.reset();
    // The window is the frame's child, but its events reach this controller: it goes first.
    delete m_window;
}

void ContentSearchController::BuildWindow()
{
    // Built once and then kept, as closing only hides it. The widget pointers are set here
    // together, so a test of m_window elsewhere also covers m_list, m_stop and m_status.
    if (m_window)
        return;
    m_window = new wxDialog(&m_parts.window, wxID_ANY, "Find in Files", wxDefaultPosition,
                            wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* fields = new wxFlexGridSizer(3, 8, 8);
    fields->AddGrowableCol(1);
    // With wxTE_PROCESS_ENTER the field gets Enter as wxEVT_TEXT_ENTER, ahead of the dialog's
    // default button, which is why both fields bind that event to the search below.
    m_text = new wxTextCtrl(m_window, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER);
    m_text->SetHint("Text to find in the files' content");
    m_find = new wxButton(m_window, wxID_FIND, "&Find");
    m_find->SetDefault();
    fields->Add(new wxStaticText(m_window, wxID_ANY, "Fi&nd:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_text, 1, wxEXPAND);
    fields->Add(m_find, 0, wxEXPAND);
    m_pattern = new wxTextCtrl(m_window, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
    m_pattern->SetHint("All files, or names as Find takes them: *.lua");
    m_ignoreCase = new wxCheckBox(m_window, wxID_ANY, "&Ignore case");
    fields->Add(new wxStaticText(m_window, wxID_ANY, "In f&iles:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_pattern, 1, wxEXPAND);
    fields->Add(m_ignoreCase, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(fields, 0, wxEXPAND | wxALL, 10);
    // Tab goes from the text to what narrows it, then to the button.
    m_find->MoveAfterInTabOrder(m_ignoreCase);

    m_status = new wxStaticText(m_window, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    top->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_list = new ContentResultList(m_window,
                                   [this](long row, long column) { return GetCellText(row, column); });
    // Appended in the order of the Col_ values: the list passes a column's index straight to
    // GetCellText.
    m_list->AppendColumn("Path", wxLIST_FORMAT_LEFT, 220);
    m_list->AppendColumn("Line", wxLIST_FORMAT_RIGHT, 56);
    m_list->AppendColumn("Text", wxLIST_FORMAT_LEFT, 330);
    m_list->SetMinSize(wxSize(600, 200));
    // An archive may have been shown before the window was built, when ArchiveShown had no list to
    // adjust.
    ShowFromColumn();
    top->Add(m_list, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_stop = new wxButton(m_window, wxID_STOP, "&Stop");
    m_stop->Disable();
    auto* close = new wxButton(m_window, wxID_CLOSE, "Close");
    buttons->AddStretchSpacer();
    buttons->Add(m_stop, 0, wxRIGHT, 10);
    buttons->Add(close);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    m_window->SetSizerAndFit(top);
    // Escape acts as the Close button and so takes the same path through the close event: the
    // search stops and the window hides.
    m_window->SetEscapeId(wxID_CLOSE);

    const auto start = [this] {
        StartSearch(m_text->GetValue(), m_pattern->GetValue(), m_ignoreCase->GetValue());
    };
    m_find->Bind(wxEVT_BUTTON, [start](wxCommandEvent&) { start(); });
    m_text->Bind(wxEVT_TEXT_ENTER, [start](wxCommandEvent&) { start(); });
    m_pattern->Bind(wxEVT_TEXT_ENTER, [start](wxCommandEvent&) { start(); });
    // Down from the text goes into the results, where Enter goes to one.
    m_text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_DOWN || m_rows.empty()) {
            event.Skip();
            return;
        }
        m_list->SetFocus();
        m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    });
    m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopSearch(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_window->Close(); });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                 [this](wxListEvent& event) { GoToResult(event.GetIndex()); });
    // Closing only hides the window, with its results; a search still running ends.
    m_window->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        StopSearch();
        m_window->Hide();
    });

    // Beside the window's lower right corner, over the list rather than the preview's text.
    const wxRect frame = m_parts.window.GetScreenRect();
    const wxSize size = m_window->GetSize();
    // A frame whose right edge is at 1279 and a dialog 640 wide give x = 1279 - 640 - 40 = 599.
    // When the frame is too narrow for that, its left edge is the limit.
    m_window->Move(std::max(frame.GetLeft(), frame.GetRight() - size.x - 40),
                   std::max(frame.GetTop(), frame.GetTop() + 80));
}

void ContentSearchController::ShowWindow()
{
    BuildWindow();
    m_window->Show();
    m_window->Raise();
    m_text->SetFocus();
    m_text->SelectAll();
}

void ContentSearchController::ArchiveShown(const std::shared_ptr<Archive>& archive)
{
    m_archive = archive;
    // Null for an archive that is not a merged one, so m_merged doubles as the test for many
    // archives.
    m_merged = std::dynamic_pointer_cast<MergedArchive>(archive);
    m_worker->set_archive(archive);
    m_generation = 0;
    m_searching = false;
    ClearResults();
    if (!m_window)
        return;
    m_stop->Disable();
    ShowStatus(wxString());
    ShowFromColumn();
}

// Col_From is 3, so a count of 3 means the column is absent and 4 that it is there. Testing the
// count makes repeated calls harmless: a second merged archive adds no second column.
void ContentSearchController::ShowFromColumn()
{
    // The archive each row comes from, for many archives only.
    if (m_merged && m_list->GetColumnCount() == Col_From)
        m_list->AppendColumn("From", wxLIST_FORMAT_LEFT, 120);
    else if (!m_merged && m_list->GetColumnCount() > Col_From)
        m_list->DeleteColumn(Col_From);
}

void ContentSearchController::StartSearch(const wxString& text, const wxString& pattern,
                                          bool ignoreCase)
{
    BuildWindow();
    const std::string utf8 = text.utf8_string();
    wxString refusal;
    if (!m_archive)
        refusal = "Open an archive first";
    else if (utf8.empty())
        refusal = "Type the text to find";
    else if (utf8.find_first_of("\r\n") != std::string::npos)
        refusal = "The text to find holds a line break: lines are searched one at a time";
    if (!refusal.empty()) {
        // A search still running goes on; its rows stay.
        ShowStatus(refusal);
        return;
    }
    ClearResults();
    m_searching = true;
    m_stop->Enable();
    // The generation is stored after the worker has the request, yet no update is missed: updates
    // wait in the frame's queue until control is back in the event loop.
    m_generation = m_worker->request(
        {content_query{utf8, ignoreCase}, pattern.Strip(wxString::both).utf8_string()});
    ShowStatus("Searching...");
}

void ContentSearchController::StopSearch()
{
    if (!m_searching)
        return;
    m_worker->cancel();
    // An update queued before the cancel must not add rows or overwrite the status. The rows and
    // m_scope stay, so the results found so far can still be opened.
    m_generation = 0;
    m_searching = false;
    m_stop->Disable();
    ShowStatus(wxString::Format("Stopped after %s of %s: %s",
                                wxString::FromUTF8(format_count(m_filesDone)),
                                Count(m_filesTotal, "file", "files"),
                                Count(m_hits, "match", "matches")));
}

void ContentSearchController::ClearResults()
{
    // A row's member and position are read through the scope of its own search, so rows and scope
    // are dropped together; the next search's first update brings the new scope.
    m_scope.reset();
    m_rows.clear();
    m_filesDone = m_filesTotal = 0;
    m_hits = 0;
    if (m_list) {
        m_list->SetRowCount(0);
        m_list->Refresh();
    }
}

void ContentSearchController::Apply(content_search_update update)
{
    // Overtaken by a newer search, stopped, or from an archive no longer shown.
    if (update.generation != m_generation || !m_searching || !m_window)
        return;
    if (!m_scope)
        m_scope = update.scope;
    // Rows come as additions and are appended, while the counters below come as totals so far and
    // replace the old ones. Two updates of 5 and 3 rows leave 8 rows.
    for (content_search_row& row : update.rows)
        m_rows.push_back(std::move(row));
    m_list->SetRowCount(static_cast<long>(m_rows.size()));
    m_filesDone = update.files_done;
    m_filesTotal = update.files_total;
    m_hits = update.hits;
    if (!update.finished) {
        ShowStatus(ProgressText());
        return;
    }
    m_searching = false;
    m_stop->Disable();
    ShowStatus(OutcomeText(update));
}

wxString ContentSearchController::ProgressText() const
{
    return wxString::Format("Searching %s of %s: %s so far",
                            wxString::FromUTF8(format_count(m_filesDone)),
                            Count(m_filesTotal, "file", "files"),
                            Count(m_hits, "match", "matches"));
}

// An error replaces the whole outcome. Otherwise the row limit is told ahead of the counts, and
// failures are added to either: 12 hits in 3 of 400 files with 2 failures read "12 matches in 3 of
// 400 files; 2 files could not be read".
wxString ContentSearchController::OutcomeText(const content_search_update& update) const
{
    if (!update.error.empty())
        return wxString::FromUTF8(update.error);
    wxString text;
    if (update.limited)
        text = wxString::Format("The first %s are listed; the search stopped there: a pattern "
                                "or a longer text finds fewer",
                                Count(content_search_worker::row_limit, "row", "rows"));
    else if (update.hits == 0)
        text = "No matches in " + Count(update.files_total, "file", "files");
    else
        text = wxString::Format("%s in %s of %s", Count(update.hits, "match", "matches"),
                                wxString::FromUTF8(format_count(update.matching_files)),
                                Count(update.files_total, "file", "files"));
    if (update.failures > 0)
        text += "; " + Count(update.failures, "file", "files") + " could not be read";
    return text;
}

void ContentSearchController::ShowStatus(const wxString& text)
{
    if (!m_status)
        return;
    // The label is cut with an ellipsis when too long; the tooltip keeps the whole text.
    m_status->SetLabel(text);
    m_status->SetToolTip(text);
}

wxString ContentSearchController::GetStatusText() const
{
    return m_status ? m_status->GetLabel() : wxString();
}

std::size_t ContentSearchController::GetRowCount() const
{
    return m_rows.size();
}

wxString ContentSearchController::GetCellText(long row, long column) const
{
    // ClearResults empties m_rows before it sets the list's count to 0; a row asked for in between
    // reads as empty.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return wxString();
    const content_search_row& r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case Col_Path:
        return wxString::FromUTF8(r.path);
    case Col_Line:
        return r.what == content_search_row::kind::line
                   ? wxString::Format("%llu", static_cast<unsigned long long>(r.line))
                   : wxString();
    case Col_Text:
        if (r.what == content_search_row::kind::binary)
            return "Binary file matches";
        if (r.what == content_search_row::kind::unreadable)
            return "Could not be read: " + wxString::FromUTF8(r.text);
        return wxString::FromUTF8(r.text);
    case Col_From:
        return m_scope ? wxString::FromUTF8(m_scope->from(r.member)) : wxString();
    default:
        return wxString();
    }
}

void ContentSearchController::GoToResult(long row)
{
    // r.file is a handle of the archive that was searched, so the row is followed only while that
    // same archive object is shown.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || !m_scope || !m_archive ||
        &m_scope->archive() != m_archive.get())
        return;
    const content_search_row& r = m_rows[static_cast<std::size_t>(row)];
    if (r.file == nullptr) {
        ShowStatus("The archives' tree leaves this file out: it cannot be shown");
        return;
    }
    // An occurrence in any archive goes to its path, where the last archive's is listed; the
    // preview shows the one that was searched.
    const void* listed = r.file;
    if (m_merged) {
        // If archives A, B and C hold the path and the match was in A, `listed` becomes the last
        // holder, C's, which is the one the file list can select. Without holders the file itself
        // is used.
        const std::vector<const void*> holders = m_merged->holders(r.file);
        if (!holders.empty())
            listed = holders.back();
    }
    GoToFile(m_parts, m_scope->directory_chain(r.member, r.position), listed);
    // Called after GoToFile so that the preview ends with the searched file, even where another
    // archive's file was selected.
    m_parts.notifications.ShowFile(m_archive, r.file, r.path);
}
