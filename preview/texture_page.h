// The preview's page for a chunk-file texture: the picture of one mip, a caption with its size,
// format and mip count (and team-colour layers), a choice of mip, and the file's chunk tree one
// click away in place of the picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/panel.h>

#include "formats/texture.h"
#include "preview/game_file_content.h"

class ImageView;
class wxButton;
class wxChoice;
class wxSimplebook;
class wxStaticText;
class wxTreeCtrl;

class TexturePage : public wxPanel {
public:
    explicit TexturePage(wxWindow* parent);

    // A new texture: its description, its chunk rows, and mip 0's picture (or why there is
    // none). The picture is shown, not the chunk tree.
    void ShowTexture(const formats::texture_description& texture,
                     std::vector<preview::chunk_row> chunks, unsigned mip, const wxImage& image,
                     const wxString& problem);
    // Another mip of the same texture, as the choice asked for it.
    void ShowMip(unsigned mip, const wxImage& image, const wxString& problem);
    void Clear();

    // Called with the mip chosen in the list; the owner decodes it and calls ShowMip.
    std::function<void(unsigned mip)> onMipChosen;

    bool IsShowingChunks() const;
    // For tests and tools that look at the page's parts.
    ImageView* GetImageView() const { return m_image; }
    wxStaticText* GetCaption() const { return m_caption; }
    // Why the chosen mip shows no picture; empty when it shows one.
    wxStaticText* GetProblem() const { return m_problem; }
    wxChoice* GetMipChoice() const { return m_mips; }
    wxButton* GetChunksButton() const { return m_chunksButton; }
    wxTreeCtrl* GetChunkTree() const { return m_chunkTree; }

private:
    void ToggleChunks();
    void FillChunkTree();
    void SetCaption(unsigned mip);

    wxSimplebook* m_book = nullptr;
    ImageView* m_image = nullptr;
    wxStaticText* m_problem = nullptr;
    wxTreeCtrl* m_chunkTree = nullptr;
    wxStaticText* m_caption = nullptr;
    wxChoice* m_mips = nullptr;
    wxButton* m_chunksButton = nullptr;

    formats::texture_description m_texture;
    std::vector<preview::chunk_row> m_chunks;
    bool m_treeFilled = false;
    bool m_hasProblem = false;
};
