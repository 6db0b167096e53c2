// The game file view's pages and what fills them.
#include "preview/game_file_view.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/treelist.h>

#include "formats/game_data_json.h"
#include "preview/hex_lines.h"

namespace {

// Shows one parsed file at a time on one of three pages: values, chunks or strings. Each Show call
// clears the old state, moves its arguments into members, fills the controls from them and then
// picks the page. Chunk items carry an index into m_rows, whose offsets in turn select the payload
// in m_bytes for the hex pane. The string list holds no text: it reads m_table through the indexes
// in m_shownStrings, which the search rebuilds. These constants are used as page indexes, so their
// order must match the AddPage calls.
enum { Page_Values, Page_Chunks, Page_Strings };

// Text from an archive file can be any length: a cell shows its start.
constexpr std::size_t max_cell_characters = 1000;
// A selected chunk shows this much of its payload in hex.
constexpr std::size_t max_chunk_hex = 64 * 1024;

wxString CellText(const std::string& utf8)
{
    wxString text = wxString::FromUTF8(utf8);
    // Cutting comes first, so the replacements below run over at most 1001 characters; each swaps
    // one character for one and leaves the length alone.
    if (text.length() > max_cell_characters)
        text = text.Left(max_cell_characters) + L"\u2026";
    // One line per cell: line breaks inside a value show as the symbols for them.
    text.Replace("\r", L"\u240D");
    text.Replace("\n", L"\u240A");
    return text;
}

wxString ValueText(const formats::game_data_value& v)
{
    switch (v.type) {
    case formats::value_type::float_value: {
        // The same text as the JSON: the shortest decimal of the float.
        formats::game_data_value alone = v;
        return wxString::FromUTF8(formats::game_data_json(alone, -1));
    }
    case formats::value_type::integer: return wxString::Format("%d", v.integer);
    case formats::value_type::boolean: return v.boolean ? "true" : "false";
    case formats::value_type::string:
    case formats::value_type::wide_string: return CellText(v.text);
    case formats::value_type::table:
    case formats::value_type::list:
        // Tables and lists show just a count, "1 entry" or "0 entries", because AddValues gives
        // their children rows of their own.
        return wxString::Format(v.children.size() == 1 ? "%zu entry" : "%zu entries",
                                v.children.size());
    case formats::value_type::no_data: return wxString();
    }
    // Reached only when the type holds a value that matches no case.
    return wxString();
}

// Adds rows for `children` and below while `room` lasts; returns how many values were left out.
std::size_t AddValues(wxTreeListCtrl& tree, wxTreeListItem parent,
                      const std::vector<formats::game_data_entry>& children, std::size_t& room)
{
    // `room` is one budget shared by reference through the whole recursion, spent depth first.
    // With room 2 and A holding B and C, followed by D, the rows are A and B, and the result is 2
    // for C and D.
    std::size_t left_out = 0;
    for (const formats::game_data_entry& e : children) {
        if (room == 0) {
            ++left_out;
            std::size_t none = 0;
            // With no room the call only counts: it adds no rows, and `parent` is merely passed
            // along.
            left_out += AddValues(tree, parent, e.value.children, none);
            continue;
        }
        // Taken before the recursion, so a parent has paid for its own row before its children use
        // up the rest.
        --room;
        const wxTreeListItem item = tree.AppendItem(parent, CellText(e.name));
        tree.SetItemText(item, 1, formats::value_type_name(e.value.type));
        tree.SetItemText(item, 2, ValueText(e.value));
        left_out += AddValues(tree, item, e.value.children, room);
    }
    return left_out;
}

// Ties a tree item to its position in m_rows. The tree owns the object and deletes it with the
// item; the index means something only while m_rows is unchanged, so the two are cleared together.
class RowIndex : public wxClientData {
public:
    explicit RowIndex(std::size_t index) : index(index) {}
    std::size_t index;
};

} // namespace

// Two columns over the entries the search leaves, asked for only as they are shown.
class StringListCtrl : public wxListCtrl {
public:
    // Keeps references, not copies: the view can refill its table and index list in place and the
    // control sees the new content, but it must then set the item count again.
    StringListCtrl(wxWindow* parent, const formats::string_table& table,
                   const std::vector<std::size_t>& shown)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL),
          m_table(table), m_shown(shown)
    {
        AppendColumn("Number", wxLIST_FORMAT_RIGHT, FromDIP(80));
        AppendColumn("Text", wxLIST_FORMAT_LEFT, FromDIP(600));
    }

    // Called by the control for the cells it draws. The row goes through m_shown first: with
    // m_shown {4, 9}, row 1 reads entries[9].
    wxString OnGetItemText(long item, long column) const override
    {
        // A row beyond the current list gets empty text instead of an index out of bounds.
        if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size())
            return wxString();
        const formats::string_entry& e = m_table.entries[m_shown[static_cast<std::size_t>(item)]];
        return column == 0 ? wxString::Format("%llu", static_cast<unsigned long long>(e.number))
                           : CellText(e.text);
    }

private:
    const formats::string_table& m_table;
    const std::vector<std::size_t>& m_shown;
};

// Builds every page once; later calls only refill them. The windows belong to their wx parents, so
// nothing here is deleted by hand.
GameFileView::GameFileView(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    m_book = new wxSimplebook(this, wxID_ANY);

    m_values = new wxTreeListCtrl(m_book, wxID_ANY);
    m_values->AppendColumn("Key", FromDIP(220));
    m_values->AppendColumn("Type", FromDIP(90));
    m_values->AppendColumn("Value", FromDIP(300));

    m_chunkPage = new wxPanel(m_book);
    m_chunks = new wxTreeListCtrl(m_chunkPage, wxID_ANY);
    m_chunks->AppendColumn("Chunk", FromDIP(170));
    m_chunks->AppendColumn("Version", FromDIP(60), wxALIGN_RIGHT);
    m_chunks->AppendColumn("Size", FromDIP(80), wxALIGN_RIGHT);
    m_chunks->AppendColumn("Offset", FromDIP(80), wxALIGN_RIGHT);
    m_chunks->AppendColumn("Name", FromDIP(240));
    m_chunks->Bind(wxEVT_TREELIST_SELECTION_CHANGED, &GameFileView::OnChunkSelected, this);
    m_chunkBytes = new wxTextCtrl(m_chunkPage, wxID_ANY, wxString(), wxDefaultPosition,
                                  wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_chunkBytes->SetFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE));
    auto* chunkSizer = new wxBoxSizer(wxVERTICAL);
    chunkSizer->Add(m_chunks, wxSizerFlags(3).Expand());
    chunkSizer->Add(m_chunkBytes, wxSizerFlags(2).Expand().Border(wxTOP, 2));
    m_chunkPage->SetSizer(chunkSizer);

    m_stringPage = new wxPanel(m_book);
    m_search = new wxSearchCtrl(m_stringPage, wxID_ANY);
    m_search->SetDescriptiveText("Search numbers and texts");
    m_search->ShowCancelButton(true);
    // Filters again on each edit, without waiting for Enter.
    m_search->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(); });
    m_search->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [this](wxCommandEvent&) { SetSearch(wxString()); });
    // Both members are already constructed when this body runs, so the list may bind references to
    // them while they are still empty.
    m_strings = new StringListCtrl(m_stringPage, m_table, m_shownStrings);
    auto* stringSizer = new wxBoxSizer(wxVERTICAL);
    stringSizer->Add(m_search, wxSizerFlags().Expand().Border(wxBOTTOM, 2));
    stringSizer->Add(m_strings, wxSizerFlags(1).Expand());
    m_stringPage->SetSizer(stringSizer);

    // Added in the order of the Page_ constants; the titles are empty because a simplebook has no
    // tabs to show them.
    m_book->AddPage(m_values, wxString());
    m_book->AddPage(m_chunkPage, wxString());
    m_book->AddPage(m_stringPage, wxString());

    m_copyJson = new wxButton(this, wxID_ANY, "Copy as JSON");
    m_copyJson->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyJson(); });
    m_toggleChunks = new wxButton(this, wxID_ANY, "Chunks");
    m_toggleChunks->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleChunks(); });
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_copyJson, wxSizerFlags().Border(wxALL, 2));
    buttons->Add(m_toggleChunks, wxSizerFlags().Border(wxALL, 2));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, wxSizerFlags(1).Expand());
    sizer->Add(buttons);
    SetSizer(sizer);
    // Must come last, as it uses the controls made above; it also hides both buttons until there
    // is game data.
    Clear();
}

wxListCtrl* GameFileView::GetStringList() const { return m_strings; }

bool GameFileView::ShowsChunks() const { return m_book->GetSelection() == Page_Chunks; }

// Empties the controls and the data behind them together, so no item or index outlives what it
// refers to. The text in the search field stays.
void GameFileView::Clear()
{
    m_values->DeleteAllItems();
    m_chunks->DeleteAllItems();
    m_chunkBytes->Clear();
    m_root = {};
    m_hasValues = false;
    m_rows.clear();
    m_bytes.clear();
    m_shownStrings.clear();
    m_table = {};
    // A virtual list knows its length only from this call; without it the control would go on
    // asking for the old rows.
    m_strings->SetItemCount(0);
    m_copyJson->Hide();
    m_toggleChunks->Hide();
    Layout();
}

// `rows` and `bytes` must come from the same file, since the row offsets are later applied to
// `bytes` as they are. Both buttons stay hidden, as Clear left them.
void GameFileView::ShowChunks(std::vector<preview::chunk_row> rows, std::vector<unsigned char> bytes)
{
    Clear();
    m_rows = std::move(rows);
    m_bytes = std::move(bytes);
    FillChunks();
    SetPage(Page_Chunks);
}

void GameFileView::ShowGameData(formats::game_data_value root, std::vector<preview::chunk_row> rows,
                                std::vector<unsigned char> bytes)
{
    Clear();
    m_root = std::move(root);
    m_hasValues = true;
    // A hostile table may hold millions of values; the tree shows as many as a chunk tree.
    std::size_t room = preview::max_chunk_tree_rows;
    // The summary row comes on top of the limit: 12000 values give 10000 rows and "2000 more
    // values not shown".
    if (const std::size_t left_out = AddValues(*m_values, m_values->GetRootItem(), m_root.children, room))
        m_values->AppendItem(m_values->GetRootItem(),
                             wxString::Format("%zu more values not shown", left_out));
    // The top level open, as a reader starts.
    for (wxTreeListItem item = m_values->GetFirstChild(m_values->GetRootItem()); item.IsOk();
         item = m_values->GetNextSibling(item))
        if (m_values->GetFirstChild(item).IsOk())
            m_values->Expand(item);
    m_rows = std::move(rows);
    m_bytes = std::move(bytes);
    // The chunk page is filled now, so ToggleChunks only has to switch pages.
    FillChunks();
    m_copyJson->Show();
    m_toggleChunks->Show();
    // An earlier table may have been left on its chunk page, with the button reading "Values".
    m_toggleChunks->SetLabel("Chunks");
    SetPage(Page_Values);
}

void GameFileView::ShowStringTable(formats::string_table table)
{
    Clear();
    m_table = std::move(table);
    SetPage(Page_Strings);
    // Applies whatever the search field still holds, so a new table can open already filtered; an
    // empty field lists every entry.
    Filter();
}

std::string GameFileView::GameDataJson() const
{
    return m_hasValues ? formats::game_data_json(m_root) : std::string();
}

void GameFileView::CopyJson()
{
    if (!m_hasValues)
        return;
    wxClipboardLocker locker;
    // False when the clipboard could not be opened; then nothing is copied and no message appears.
    if (!!locker) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(GameDataJson())));
        // Asks the system to keep the text available after the program exits.
        wxTheClipboard->Flush();
    }
}

void GameFileView::ToggleChunks()
{
    if (!m_hasValues)
        return;
    const bool toChunks = !ShowsChunks();
    SetPage(toChunks ? Page_Chunks : Page_Values);
    // The label names the page the next click leads to, not the one on show.
    m_toggleChunks->SetLabel(toChunks ? "Values" : "Chunks");
    m_copyJson->Show(!toChunks);
    // SetPage laid the panel out before the copy button changed its visibility, so the button row
    // needs another pass.
    Layout();
}

void GameFileView::SetSearch(const wxString& text)
{
    // ChangeValue sends no text event, so the filter has to be run by hand, and runs just once.
    m_search->ChangeValue(text);
    Filter();
}

void GameFileView::FillChunks()
{
    // parents[d] is the item under which a row of depth d goes. For folder A at depth 0, folder B
    // at 1, a chunk at 2 and then D at 1, the resize to 2 drops B and leaves the root and A, so D
    // lands under A.
    std::vector<wxTreeListItem> parents{m_chunks->GetRootItem()};
    const std::size_t shown = std::min(m_rows.size(), preview::max_chunk_tree_rows);
    for (std::size_t i = 0; i < shown; ++i) {
        const preview::chunk_row& row = m_rows[i];
        // Rows come a folder before its children, so each depth's parent is at hand.
        parents.resize(std::min<std::size_t>(parents.size(), row.depth + 1));
        wxString label = wxString::FromUTF8(row.label);
        if (row.truncated)
            label += " (truncated)";
        // The tree takes over the RowIndex, which leads from a selected item back to its row.
        const wxTreeListItem item = m_chunks->AppendItem(parents.back(), label, -1, -1,
                                                         new RowIndex(i));
        m_chunks->SetItemText(item, 1, wxString::Format("%u", row.version));
        m_chunks->SetItemText(item, 2, wxString::Format("%u", row.size));
        m_chunks->SetItemText(item, 3, wxString::Format("%zu", row.offset));
        m_chunks->SetItemText(item, 4, CellText(row.name));
        if (row.folder)
            parents.push_back(item);
    }
    // This row gets no RowIndex, so selecting it just empties the hex pane.
    if (shown < m_rows.size())
        m_chunks->AppendItem(m_chunks->GetRootItem(),
                             wxString::Format("%zu more chunks not shown", m_rows.size() - shown));
    for (wxTreeListItem item = m_chunks->GetFirstItem(); item.IsOk();
         item = m_chunks->GetNextItem(item))
        m_chunks->Expand(item);
}

void GameFileView::OnChunkSelected(wxTreeListEvent&) { ShowChunkBytes(); }

void GameFileView::SelectChunk(const wxTreeListItem& item)
{
    m_chunks->Select(item);
    // Called directly, so the pane does not depend on the control sending an event for a selection
    // made in code.
    ShowChunkBytes();
}

void GameFileView::ShowChunkBytes()
{
    const wxTreeListItem item = m_chunks->GetSelection();
    const auto* index = item.IsOk() ? static_cast<RowIndex*>(m_chunks->GetItemData(item)) : nullptr;
    // Folders show no hex, as their payload is the chunks listed below them.
    if (!index || index->index >= m_rows.size() || m_rows[index->index].folder) {
        m_chunkBytes->Clear();
        return;
    }
    const preview::chunk_row& row = m_rows[index->index];
    const std::size_t shown = std::min(row.data_length, max_chunk_hex);
    // Relies on data_offset and data_length lying within m_bytes, which holds when the rows were
    // made from those same bytes.
    std::string text = preview::hex_lines(preview::bytes_view(m_bytes).subspan(row.data_offset, shown), 0);
    // A payload of 100000 bytes ends with "(the first 65536 of 100000 bytes)".
    if (shown < row.data_length)
        text += "(the first " + std::to_string(shown) + " of " + std::to_string(row.data_length) +
                " bytes)\n";
    m_chunkBytes->ChangeValue(wxString::FromUTF8(text));
}

void GameFileView::Filter()
{
    // Assigns into the same vector the list refers to, so the count must follow at once.
    m_shownStrings = preview::matching_entries(m_table, m_search->GetValue().utf8_string());
    m_strings->SetItemCount(static_cast<long>(m_shownStrings.size()));
    // Two searches can leave equally many rows with different entries, so the visible cells are
    // redrawn even if the count is the same.
    m_strings->Refresh();
}

void GameFileView::SetPage(int page)
{
    // Unlike SetSelection, this sends no page change events.
    m_book->ChangeSelection(static_cast<std::size_t>(page));
    // Also places buttons that the caller has just shown or hidden.
    Layout();
}
