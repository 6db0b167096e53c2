// The texture page's controls and the chunk tree built from the rows once it is first asked for.
#include "preview/texture_page.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "models/file_list_format.h"
#include "preview/image_view.h"

namespace {

// Shows one decoded texture at a time and lets the user swap its picture for the file's chunk
// tree. ShowTexture keeps the description and chunk rows, rebuilds the mip list, then hands over
// to ShowMip, which shows either the picture or the reason there is none. Choosing a mip decodes
// nothing here: the number goes out through onMipChosen, and the owner answers by calling ShowMip.
// The chunk rows stay plain data until ToggleChunks first asks for the tree. The book's current
// page is the record of which of the two is showing.
enum { Page_Picture, Page_Problem, Page_Chunks };

wxString SizeOf(std::uint32_t width, std::uint32_t height)
{
    return wxString::Format(L"%u \u00D7 %u", width, height);
}

std::uint32_t MipSide(std::uint32_t side, unsigned mip)
{
    // Each level halves the side, but never below 1: a 256 by 64 texture at mip 7 gives 2 and 0,
    // and the 0 becomes 1. The shift stops at 31 because shifting a 32-bit value by 32 or more is
    // undefined.
    return std::max<std::uint32_t>(1, side >> std::min(mip, 31u));
}

wxString ChunkLabel(const preview::chunk_row& row)
{
    wxString label = wxString::FromUTF8(row.label) + wxString::Format("  v%u  ", row.version) +
                     wxString::FromUTF8(format_size(row.size)) +
                     (row.size == 1 ? " byte" : " bytes");
    if (!row.name.empty())
        label += "  " + wxString::FromUTF8(row.name);
    if (row.truncated)
        label += "  (truncated)";
    return label;
}

} // namespace

TexturePage::TexturePage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    m_book = new wxSimplebook(this, wxID_ANY);
    m_image = new ImageView(m_book);
    auto* problemPage = new wxPanel(m_book);
    m_problem = new wxStaticText(problemPage, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    auto* problemSizer = new wxBoxSizer(wxVERTICAL);
    // Equal stretch above and below keeps the message in the middle of the page's height.
    problemSizer->AddStretchSpacer();
    problemSizer->Add(m_problem, wxSizerFlags().Expand().Border(wxALL, 8));
    problemSizer->AddStretchSpacer();
    problemPage->SetSizer(problemSizer);
    m_chunkTree = new wxTreeCtrl(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT |
                                     wxTR_SINGLE);
    // Pages are selected by index, so they must be added in the order of the Page_ constants.
    m_book->AddPage(m_image, wxString());
    m_book->AddPage(problemPage, wxString());
    m_book->AddPage(m_chunkTree, wxString());

    m_caption = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxST_ELLIPSIZE_END);
    m_mips = new wxChoice(this, wxID_ANY);
    m_mips->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        // The list position is the mip number, since ShowTexture appends the mips in order from 0.
        // An owner that has set no handler leaves the function empty, and calling it then would
        // throw.
        if (event.GetSelection() >= 0 && onMipChosen)
            onMipChosen(static_cast<unsigned>(event.GetSelection()));
    });
    m_chunksButton = new wxButton(this, wxID_ANY, "Show Chunks");
    m_chunksButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleChunks(); });

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_caption, wxSizerFlags(1).CentreVertical().Border(wxLEFT | wxRIGHT, 4));
    row->Add(new wxStaticText(this, wxID_ANY, "Mip:"),
             wxSizerFlags().CentreVertical().Border(wxLEFT | wxRIGHT, 4));
    row->Add(m_mips, wxSizerFlags().CentreVertical().Border(wxALL, 2));
    row->Add(m_chunksButton, wxSizerFlags().CentreVertical().Border(wxALL, 2));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, wxSizerFlags(1).Expand());
    sizer->Add(row, wxSizerFlags().Expand());
    SetSizer(sizer);
}

void TexturePage::ShowTexture(const formats::texture_description& texture,
                              std::vector<preview::chunk_row> chunks, unsigned mip,
                              const wxImage& image, const wxString& problem)
{
    m_texture = texture;
    m_chunks = std::move(chunks);
    // The old tree goes now, and the cleared flag makes FillChunkTree build from the new rows when
    // next asked.
    m_treeFilled = false;
    m_chunkTree->DeleteAllItems();
    m_mips->Clear();
    for (unsigned m = 0; m < texture.mip_count; ++m)
        m_mips->Append(wxString::Format("%u: ", m) +
                       SizeOf(MipSide(texture.width, m), MipSide(texture.height, m)));
    m_chunksButton->SetLabel("Show Chunks");
    ShowMip(mip, image, problem);
}

void TexturePage::ShowMip(unsigned mip, const wxImage& image, const wxString& problem)
{
    // Selecting from code sends no choice event, so this does not call onMipChosen again. A mip
    // beyond the list leaves the selection alone.
    if (mip < m_mips->GetCount())
        m_mips->SetSelection(static_cast<int>(mip));
    // Remembered for ToggleChunks, which must know which page to go back to from the tree.
    m_hasProblem = !problem.empty();
    m_problem->SetLabel(problem);
    if (m_hasProblem)
        m_image->ClearImage();
    else
        m_image->SetImage(image);
    // While the tree is up, a new mip only updates the hidden pages and the caption; the user is
    // not pulled away from the chunks.
    if (!IsShowingChunks())
        m_book->ChangeSelection(m_hasProblem ? Page_Problem : Page_Picture);
    SetCaption(mip);
    Layout();
}

void TexturePage::Clear()
{
    m_image->ClearImage();
    m_chunkTree->DeleteAllItems();
    m_chunks.clear();
    m_mips->Clear();
    m_caption->SetLabel(wxString());
    // Leaving the tree page also makes IsShowingChunks false, so the next ShowMip chooses a page
    // itself.
    m_book->ChangeSelection(Page_Picture);
}

bool TexturePage::IsShowingChunks() const
{
    return m_book->GetSelection() == Page_Chunks;
}

// The button's label names what the next click does, so it changes together with the page.
void TexturePage::ToggleChunks()
{
    if (IsShowingChunks()) {
        m_book->ChangeSelection(m_hasProblem ? Page_Problem : Page_Picture);
        m_chunksButton->SetLabel("Show Chunks");
    } else {
        FillChunkTree();
        m_book->ChangeSelection(Page_Chunks);
        m_chunksButton->SetLabel("Show Picture");
    }
    Layout();
}

void TexturePage::FillChunkTree()
{
    // A second root must not be added, so a flag guards this; it also holds for a texture with no
    // chunks.
    if (m_treeFilled)
        return;
    m_treeFilled = true;
    const wxTreeItemId root = m_chunkTree->AddRoot(wxString());
    // The last item at each depth: a row's parent is the one at the depth above it.
    std::vector<wxTreeItemId> parents{root};
    const std::size_t shown = std::min(m_chunks.size(), preview::max_chunk_tree_rows);
    for (std::size_t i = 0; i < shown; ++i) {
        const preview::chunk_row& row = m_chunks[i];
        if (row.depth + 1 > parents.size())
            continue; // rows come a folder before its children, so this cannot happen
        // Cuts the list back to the row's ancestors, so back() is its parent. For depths 0, 1, 1,
        // 0 the list before each append is root; root and the first row; the same two again; then
        // root alone.
        parents.resize(row.depth + 1);
        parents.push_back(m_chunkTree->AppendItem(parents.back(), ChunkLabel(row)));
    }
    // Rows past the limit are summed up in one closing item at the top level.
    if (shown < m_chunks.size())
        m_chunkTree->AppendItem(root, wxString::Format("%zu more chunks not shown",
                                                       m_chunks.size() - shown));
    m_chunkTree->ExpandAll();
}

void TexturePage::SetCaption(unsigned mip)
{
    const unsigned mips = m_texture.mip_count;
    wxString caption = SizeOf(m_texture.width, m_texture.height) + ", " +
                       wxString::FromUTF8(m_texture.format) + ", " +
                       wxString::Format(mips == 1 ? "%u mip" : "%u mips", mips);
    // Mip 0's size already leads the caption, so only smaller mips are spelled out: mip 2 of a 256
    // by 128 texture adds 64 by 32.
    if (mip > 0)
        caption += ", showing mip " + wxString::Format("%u", mip) + " (" +
                   SizeOf(MipSide(m_texture.width, mip), MipSide(m_texture.height, mip)) + ")";
    if (!m_texture.layers.empty()) {
        caption += "; team-colour layers:";
        for (std::size_t i = 0; i < m_texture.layers.size(); ++i)
            caption += (i ? ", " : " ") + wxString::FromUTF8(m_texture.layers[i]);
    }
    m_caption->SetLabel(caption);
    // The label is cut with an ellipsis when narrow; the tooltip still gives the whole caption.
    m_caption->SetToolTip(caption);
}
