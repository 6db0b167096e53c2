// The preview pane: the facts line, the views, and the reads handed to the worker.
#include "preview/preview_pane.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "archive/entry_facts.h"
#include "archive/name_text.h"
#include "formats/chunk_file.h"
#include "formats/format_error.h"
#include "models/file_list_format.h"
#include "preview/game_file_view.h"
#include "preview/hex_lines.h"
#include "preview/image_decoder_path.h"
#include "preview/image_view.h"
#include "preview/latest_task_runner.h"
#include "preview/preview_content.h"
#include "preview/texture_page.h"
#include "preview/text_decode.h"

using preview::preview_content;

namespace {

// The hex view grows by this much at each "Show More".
constexpr std::size_t hex_step = 64 * 1024;

// These are the page indices of m_book, so their order must match that of the AddPage calls in the
// constructor.
enum { Page_Message, Page_Text, Page_Image, Page_Texture, Page_GameFile };

// Splits interleaved RGBA into the separate colour and alpha planes that wxImage keeps: pixel 2 is
// read from bytes 8 to 11 and goes to rgb 6 to 8 and alpha 2. The pixels must hold four bytes for
// each of width times height.
wxImage ImageOfPixels(const preview::rgba_image& pixels)
{
    const std::size_t count = std::size_t{pixels.width} * pixels.height;
    // wxImage takes ownership of malloc'ed planes.
    auto* rgb = static_cast<unsigned char*>(malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(malloc(count));
    // One test covers either allocation failing, since free accepts null. The caller then gets an
    // invalid image.
    if (rgb == nullptr || alpha == nullptr) {
        free(rgb);
        free(alpha);
        return wxImage();
    }
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = pixels.pixels[4 * i];
        rgb[3 * i + 1] = pixels.pixels[4 * i + 1];
        rgb[3 * i + 2] = pixels.pixels[4 * i + 2];
        alpha[i] = pixels.pixels[4 * i + 3];
    }
    return wxImage(static_cast<int>(pixels.width), static_cast<int>(pixels.height), rgb, alpha);
}

wxString SizeText(std::uint64_t bytes)
{
    return wxString::FromUTF8(format_size(bytes)) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

// What the worker hands back: the content, and for pictures the decoded image, which needs no
// window to make; for a chunk-file texture also its chunk tree's rows.
struct PreviewPane::Result {
    // For pictures, its pixels are emptied once the image is made, so that they are not held
    // twice.
    preview_content content;
    // Stays invalid when a texture's mip has no picture; content.message then says why.
    wxImage image;
    // Copied from the shown result when another mip is decoded, so the chunks are not walked
    // again.
    std::vector<preview::chunk_row> chunks;
    bool otherMip = false; // another mip of the texture shown
};

namespace {

// Decodes `mip` of the chunk-file texture in `content` in the decoder process; its image, or
// none when `content.message` says why.
wxImage DecodeTextureMip(preview_content& content, unsigned mip, std::stop_token stop)
{
    preview::decode_texture_content(content, mip, preview::image_decoder_path(), stop);
    wxImage image;
    if (!content.pixels.pixels.empty())
        image = ImageOfPixels(content.pixels);
    // The image has its own copy by now. The encoded file stays in content.bytes for the next mip.
    content.pixels = {};
    return image;
}

} // namespace

// Stacks the facts line, the book of views and a bottom row with the note and the button. SetView
// comes last because it touches the pages, the note and the button, which must all exist by then.
PreviewPane::PreviewPane(wxWindow* parent)
    : wxPanel(parent, wxID_ANY), m_runner(std::make_unique<preview::latest_task_runner>())
{
    m_facts = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_END);
    m_book = new wxSimplebook(this, wxID_ANY);

    auto* messagePage = new wxPanel(m_book);
    m_message = new wxStaticText(messagePage, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    auto* messageSizer = new wxBoxSizer(wxVERTICAL);
    messageSizer->AddStretchSpacer();
    messageSizer->Add(m_message, wxSizerFlags().Expand().Border(wxALL, 8));
    messageSizer->AddStretchSpacer();
    messagePage->SetSizer(messageSizer);

    m_text = new wxStyledTextCtrl(m_book, wxID_ANY);
    const wxFont mono(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
    m_text->StyleSetFont(wxSTC_STYLE_DEFAULT, mono);
    // Copies the default style to all the others, so the font has to be set before this call.
    m_text->StyleClearAll();
    m_text->SetMarginWidth(1, 0);
    m_text->SetMarginLeft(4);
    m_text->SetWrapMode(wxSTC_WRAP_NONE);
    // Long lines are laid out once per page, not on every scroll.
    m_text->SetLayoutCache(wxSTC_CACHE_PAGE);
    m_text->SetScrollWidthTracking(true);
    m_text->SetScrollWidth(1);
    // Only code changes this text, so an undo history would just hold on to the contents of
    // earlier entries.
    m_text->SetUndoCollection(false);
    m_text->SetReadOnly(true);

    m_imagePage = new wxPanel(m_book);
    m_image = new ImageView(m_imagePage);
    m_imageCaption = new wxStaticText(m_imagePage, wxID_ANY, wxString());
    auto* imageSizer = new wxBoxSizer(wxVERTICAL);
    imageSizer->Add(m_image, wxSizerFlags(1).Expand());
    imageSizer->Add(m_imageCaption, wxSizerFlags().Centre().Border(wxALL, 2));
    m_imagePage->SetSizer(imageSizer);

    m_book->AddPage(messagePage, wxString());
    m_book->AddPage(m_text, wxString());
    m_book->AddPage(m_imagePage, wxString());
    m_texturePage = new TexturePage(m_book);
    m_texturePage->onMipChosen = [this](unsigned mip) { ShowTextureMip(mip); };
    m_book->AddPage(m_texturePage, wxString());
    m_gameFile = new GameFileView(m_book);
    m_book->AddPage(m_gameFile, wxString());

    m_showMore = new wxButton(this, wxID_ANY, "Show More");
    m_showMore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowMoreHex(); });
    m_note = new wxStaticText(this, wxID_ANY, wxString());
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_note, wxSizerFlags(1).CentreVertical().Border(wxLEFT | wxRIGHT, 4));
    bottom->Add(m_showMore, wxSizerFlags().Border(wxALL, 2));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_facts, wxSizerFlags().Expand().Border(wxALL, 4));
    sizer->Add(m_book, wxSizerFlags(1).Expand());
    sizer->Add(bottom, wxSizerFlags().Expand());
    SetSizer(sizer);
    SetView(View::Empty);
}

// Destroying the runner joins its thread, so this waits until a running task has noticed its stop
// token and returned.
PreviewPane::~PreviewPane()
{
    // The worker may be posting to this window: stop it before anything else goes.
    m_runner.reset();
}

void PreviewPane::ShowFile(std::shared_ptr<Archive> archive, const void* item,
                           const std::string& itemPath)
{
    if (!archive || item == nullptr) {
        Clear();
        return;
    }
    // Choosing the entry already shown or being read changes nothing, which keeps its scroll
    // position and chosen mip. The archive is compared as well, because the item pointer means
    // something only within its own archive.
    if (archive == m_archive.lock() && item == m_item && m_view != View::Empty)
        return;
    // Held weakly, so the pane does not keep an archive open; the task posted by Read shares
    // ownership while it runs.
    m_archive = archive;
    m_item = item;
    m_itemPath = itemPath;
    m_facts->SetLabel(FactsOf(*archive, item));
    m_facts->SetToolTip(m_facts->GetLabel());
    Read(std::move(archive), item, itemPath);
}

void PreviewPane::SetGameDataNames(std::shared_ptr<const formats::name_list> names)
{
    m_names = std::move(names);
    const std::shared_ptr<Archive> archive = m_archive.lock();
    // A read under way is started again too: it holds the old names and may yet turn out to be
    // game data.
    if (archive && m_item && (m_view == View::GameData || m_view == View::Reading))
        Read(archive, m_item, m_itemPath);
}

void PreviewPane::Read(std::shared_ptr<Archive> archive, const void* item,
                       const std::string& itemPath)
{
    ShowMessage(L"Reading\u2026");
    SetView(View::Reading);

    // The task holds its own references to the archive and the names and a copy of the path, so a
    // later selection can replace the members while it runs. Up to CallAfter it is on the worker
    // thread and must touch no widget.
    m_runner->post([this, archive, item, itemPath, names = m_names](std::stop_token stop,
                                                                   std::uint64_t generation) {
        auto result = std::make_shared<Result>();
        result->content = preview::make_preview(*archive, item, itemPath, stop, names.get());
        if (stop.stop_requested())
            return;
        preview_content& content = result->content;
        if (content.what == preview_content::kind::image) {
            // In a process of its own: a decoder's fault must not reach the window.
            preview::decode_image_content(content, preview::image_decoder_path(), stop);
            if (stop.stop_requested())
                return;
        }
        // The kind is tested afresh, because decode_image_content may have turned the image into a
        // message.
        if (content.what == preview_content::kind::image ||
            content.what == preview_content::kind::texture) {
            result->image = ImageOfPixels(content.pixels);
            content.pixels = {};
        }
        if (content.what == preview_content::kind::chunk_texture) {
            result->image = DecodeTextureMip(content, 0, stop);
            if (stop.stop_requested())
                return;
            try {
                result->chunks = preview::chunk_rows(formats::read_chunk_tree(content.bytes),
                                                     content.bytes);
            } catch (const formats::format_error&) {
                // described as a texture, so its container was read once already
            }
        }
        // Queues the call for the window's thread. A newer post may come before it runs, so the
        // generation goes along for ShowResult to compare.
        CallAfter([this, generation, result] { ShowResult(generation, result); });
    });
}

void PreviewPane::ShowTextureMip(unsigned mip)
{
    // The bytes kept in the shown result are decoded again without going back to the archive.
    // Sharing the result keeps them alive if the selection changes meanwhile.
    const std::shared_ptr<const Result> texture = m_texture;
    if (!texture)
        return;
    m_runner->post([this, texture, mip](std::stop_token stop, std::uint64_t generation) {
        auto result = std::make_shared<Result>();
        // A copy, because decoding writes into the content while the window may still be using the
        // shown result.
        result->content = texture->content;
        result->chunks = texture->chunks;
        result->otherMip = true;
        result->image = DecodeTextureMip(result->content, mip, stop);
        if (stop.stop_requested())
            return;
        CallAfter([this, generation, result] { ShowResult(generation, result); });
    });
}

void PreviewPane::Clear()
{
    // This also raises the generation, so a result already queued for the window is dropped when
    // it arrives.
    m_runner->cancel();
    m_texture.reset();
    m_archive.reset();
    m_item = nullptr;
    m_facts->SetLabel(wxString());
    m_facts->UnsetToolTip();
    ShowMessage(wxString());
    SetView(View::Empty);
}

void PreviewPane::ShowResult(std::uint64_t generation, std::shared_ptr<Result> result)
{
    if (generation != m_runner->latest())
        return; // a newer selection is being read
    const preview_content& content = result->content;
    m_totalSize = content.total_size;
    m_hexBytes.clear();
    m_hexShown = 0;
    m_note->SetLabel(wxString());
    // Worked out before SetView changes m_view. When true, the texture page keeps its description
    // and chunk rows and only the picture is exchanged.
    const bool sameTexture = m_view == View::Texture && result->otherMip;
    // The kept result holds a whole texture file, up to 64 MiB, so it is let go once another kind
    // is shown.
    if (content.what != preview_content::kind::chunk_texture)
        m_texture.reset();
    switch (content.what) {
    case preview_content::kind::message:
        ShowMessage(wxString::FromUTF8(content.message));
        SetView(View::Message);
        break;
    case preview_content::kind::text:
        ShowText(wxString::FromUTF8(content.text));
        if (content.truncated)
            m_note->SetLabel("Showing the first 1 MiB as " + content.format + " text");
        else
            m_note->SetLabel(wxString(content.format) + " text");
        SetView(View::Text);
        break;
    case preview_content::kind::image:
    case preview_content::kind::texture:
        m_image->SetImage(result->image);
        m_imageCaption->SetLabel(wxString::Format(L"%u \u00D7 %u, ", content.size.width,
                                                  content.size.height) +
                                 wxString::FromUTF8(content.format));
        SetView(View::Image);
        break;
    case preview_content::kind::chunk_texture: {
        const wxString problem = wxString::FromUTF8(content.message);
        if (sameTexture) {
            m_texturePage->ShowMip(content.mip, result->image, problem);
        } else {
            m_texturePage->ShowTexture(content.texture, result->chunks, content.mip,
                                       result->image, problem);
            SetView(View::Texture);
        }
        // Kept even when this mip could not be shown, since its bytes still serve for choosing
        // another.
        m_texture = result;
        break;
    }
    case preview_content::kind::hex:
        m_hexBytes = content.bytes;
        // Emptied first because ShowMoreHex only appends. That call then adds the first 64 KiB and
        // decides whether the button is shown.
        ShowText(wxString());
        SetView(View::Hex);
        ShowMoreHex();
        break;
    case preview_content::kind::chunks:
        m_gameFile->ShowChunks(content.chunks, content.bytes);
        SetView(View::Chunks);
        break;
    case preview_content::kind::game_data:
        m_gameFile->ShowGameData(content.game_data.root, content.chunks, content.bytes);
        SetView(View::GameData);
        break;
    case preview_content::kind::string_table:
        m_gameFile->ShowStringTable(content.strings);
        SetView(View::StringTable);
        break;
    }
    // This has to follow the switch, because SetView clears the note for these three views.
    if (m_view == View::Chunks || m_view == View::GameData || m_view == View::StringTable) {
        // What the reader met and read past: the first of it, and how much more there is.
        wxString note = wxString::FromUTF8(content.format);
        if (!content.problems.empty()) {
            note += L" \u2014 " + wxString::FromUTF8(content.problems.front());
            // With three problems, the first is quoted and followed by "(and 2 more)".
            if (content.problems.size() > 1)
                note += wxString::Format(" (and %zu more)", content.problems.size() - 1);
        }
        m_note->SetLabel(note);
        m_note->SetToolTip(note);
    }
    Layout();
}

void PreviewPane::ShowMessage(const wxString& message)
{
    // The new text changes the label's height, so its page is laid out again to keep it centred
    // between the spacers.
    m_message->SetLabel(message);
    m_message->GetParent()->Layout();
}

void PreviewPane::ShowText(const wxString& text)
{
    // A read-only control refuses changes from code as well, so the flag is lifted around SetText.
    m_text->SetReadOnly(false);
    m_text->SetText(text);
    m_text->SetReadOnly(true);
    // Width tracking only ever widens the scroll range, so without this a short text would keep
    // the range of a longer one before it.
    m_text->SetScrollWidth(1);
    m_text->GotoPos(0);
}

void PreviewPane::ShowMoreHex()
{
    // The last step is cut to what is left: 150000 bytes are shown up to 65536, then 131072, then
    // 150000.
    const std::size_t next = std::min(m_hexBytes.size(), m_hexShown + hex_step);
    if (next > m_hexShown) {
        // Only the new slice is formatted, and its offset goes along so that the lines carry on
        // from those already shown.
        const std::string lines = preview::hex_lines(
            preview::bytes_view(m_hexBytes).subspan(m_hexShown, next - m_hexShown), m_hexShown);
        m_text->SetReadOnly(false);
        m_text->AppendText(wxString::FromUTF8(lines));
        m_text->SetReadOnly(true);
        m_hexShown = next;
    }
    // The button follows the bytes held, the note the size of the entry. For a 3 MiB entry the
    // button goes once the 1 MiB prefix is shown, while the note still tells that there is more.
    m_showMore->Show(m_hexShown < m_hexBytes.size());
    if (m_hexShown < m_totalSize)
        m_note->SetLabel("Showing the first " + SizeText(m_hexShown) + " of " +
                         SizeText(m_totalSize));
    else
        m_note->SetLabel(wxString());
    Layout();
}

void PreviewPane::SetView(View view)
{
    m_view = view;
    switch (view) {
    case View::Empty:
    case View::Reading:
    case View::Message:
        // ChangeSelection switches the page without sending page events, unlike SetSelection.
        m_book->ChangeSelection(Page_Message);
        m_image->ClearImage();
        break;
    case View::Text:
    case View::Hex:
        m_book->ChangeSelection(Page_Text);
        m_image->ClearImage();
        break;
    case View::Image:
        m_book->ChangeSelection(Page_Image);
        break;
    case View::Texture:
        m_book->ChangeSelection(Page_Texture);
        break;
    case View::Chunks:
    case View::GameData:
    case View::StringTable:
        m_book->ChangeSelection(Page_GameFile);
        m_image->ClearImage();
        break;
    }
    // ShowResult fills a page before it switches to it, so these tests must spare the page being
    // entered; clearing it here would blank the new content.
    if (view != View::Texture)
        m_texturePage->Clear();
    if (view != View::Chunks && view != View::GameData && view != View::StringTable)
        m_gameFile->Clear();
    // Only hidden here; ShowMoreHex alone shows it, when bytes remain.
    if (view != View::Hex)
        m_showMore->Hide();
    // Text is left out because ShowResult writes its note before calling this method.
    if (view != View::Text && view != View::Hex) {
        m_note->SetLabel(wxString());
        m_note->UnsetToolTip();
    }
    Layout();
}

// A property that the archive does not give is left out of the line, so the name may stand alone.
wxString PreviewPane::FactsOf(const Archive& archive, const void* item) const
{
    wxString facts(name_text(archive.name(item)));
    const auto size = archive.property(item, file_property::size);
    const auto packed = archive.property(item, file_property::packed_size);
    if (size)
        facts += "    " + SizeText(*size);
    if (packed) {
        facts += ", packed " + SizeText(*packed);
        // The percentage is packed size over full size: 250 of 1000 bytes give 25%. An empty entry
        // gets none, as it would divide by zero.
        if (size && *size > 0)
            facts += wxString::Format(" (%.0f%%)", 100.0 * *packed / *size);
    }
    if (const auto where = archive.locate(item)) {
        switch (where->storage()) {
        case entry_storage::stored:
            facts += ", stored";
            break;
        case entry_storage::zlib:
            facts += ", compressed (zlib)";
            break;
        case entry_storage::brotli:
            facts += ", compressed (Brotli)";
            break;
        case entry_storage::unknown:
            facts += ", storage " + storage_name(*where);
            break;
        }
    }
    // The property is taken as seconds since 1970 and shown in local time, with a space between
    // date and time.
    if (const auto time = archive.property(item, file_property::modification_time))
        facts += ", modified " + wxDateTime(static_cast<time_t>(*time)).FormatISOCombined(' ');
    return facts;
}
