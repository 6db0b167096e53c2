// The preview beside the file list: one line of facts about the selected file, then its text,
// its picture or its first bytes in hex, read off the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <wx/panel.h>

#include "archive/archive.h"

class GameFileView;
class ImageView;
class TexturePage;
class wxButton;
class wxSimplebook;
class wxStaticText;
class wxStyledTextCtrl;

namespace formats {
class name_list;
}

namespace preview {
class latest_task_runner;
struct preview_content;
}

class PreviewPane : public wxPanel {
public:
    enum class View {
        Empty, Reading, Message, Text, Image, Texture, Hex, Chunks, GameData, StringTable
    };

    explicit PreviewPane(wxWindow* parent);
    ~PreviewPane() override;

    // Starts showing the file `item` of `archive`, named `itemPath` (UTF-8) in messages; a read
    // still running for an earlier file is cancelled and its result never shown. The same file
    // again changes nothing.
    void ShowFile(std::shared_ptr<Archive> archive, const void* item, const std::string& itemPath);
    // Shows nothing, and drops any read under way.
    void Clear();
    // The names of the older game data tables' keys from now on (none: their hashes); a game
    // data table shown is read again with them.
    void SetGameDataNames(std::shared_ptr<const formats::name_list> names);

    View GetView() const { return m_view; }
    // The file shown or being read; null when none.
    const void* GetItem() const { return m_item; }

    // For tests and tools that look at the pane's parts.
    wxStaticText* GetFacts() const { return m_facts; }
    wxStaticText* GetMessage() const { return m_message; }
    wxStyledTextCtrl* GetTextView() const { return m_text; }
    ImageView* GetImageView() const { return m_image; }
    wxStaticText* GetImageCaption() const { return m_imageCaption; }
    wxButton* GetShowMoreButton() const { return m_showMore; }
    wxStaticText* GetNote() const { return m_note; }
    GameFileView* GetGameFileView() const { return m_gameFile; }
    TexturePage* GetTexturePage() const { return m_texturePage; }

private:
    struct Result;

    void Read(std::shared_ptr<Archive> archive, const void* item, const std::string& itemPath);
    void ShowResult(std::uint64_t generation, std::shared_ptr<Result> result);
    void ShowTextureMip(unsigned mip);
    void ShowMessage(const wxString& message);
    void ShowText(const wxString& text);
    void ShowMoreHex();
    void SetView(View view);
    wxString FactsOf(const Archive& archive, const void* item) const;

    wxStaticText* m_facts = nullptr;
    wxSimplebook* m_book = nullptr;
    wxStaticText* m_message = nullptr;
    wxStyledTextCtrl* m_text = nullptr;
    wxPanel* m_imagePage = nullptr;
    ImageView* m_image = nullptr;
    wxStaticText* m_imageCaption = nullptr;
    GameFileView* m_gameFile = nullptr;
    wxButton* m_showMore = nullptr;
    wxStaticText* m_note = nullptr;
    TexturePage* m_texturePage = nullptr;

    View m_view = View::Empty;
    std::weak_ptr<Archive> m_archive;
    const void* m_item = nullptr;
    std::string m_itemPath;
    std::shared_ptr<const formats::name_list> m_names;
    // The hex view's bytes, and how many of them are shown.
    std::vector<unsigned char> m_hexBytes;
    std::size_t m_hexShown = 0;
    std::uint64_t m_totalSize = 0;
    // The texture shown, its file kept for the other mips.
    std::shared_ptr<const Result> m_texture;

    // Last, so that it is destroyed first: its worker stops before anything it posts to goes.
    std::unique_ptr<preview::latest_task_runner> m_runner;
};
