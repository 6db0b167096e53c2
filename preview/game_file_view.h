// The preview's view of the game's own files: a game data table as an expandable tree of keys,
// types and values with "Copy as JSON"; a string table as a list of numbers and texts that the
// search field above it filters; any chunk file as its chunk tree, a DATA chunk selected showing
// its bytes in hex. A game data table's chunk tree is one click away ("Chunks").
#pragma once

#include <string>
#include <vector>

#include <wx/panel.h>

#include "formats/game_data.h"
#include "formats/string_table.h"
#include "preview/game_file_content.h"

class wxButton;
class wxListCtrl;
class wxSearchCtrl;
class wxSimplebook;
class wxTextCtrl;
class wxTreeListCtrl;
class wxTreeListEvent;
class wxTreeListItem;
class StringListCtrl;

class GameFileView : public wxPanel {
public:
    explicit GameFileView(wxWindow* parent);

    // `bytes` is the whole file, which the rows point into.
    void ShowChunks(std::vector<preview::chunk_row> rows, std::vector<unsigned char> bytes);
    // The table's values, and its chunk tree for "Chunks".
    void ShowGameData(formats::game_data_value root, std::vector<preview::chunk_row> rows,
                      std::vector<unsigned char> bytes);
    void ShowStringTable(formats::string_table table);
    void Clear();

    // The table shown as JSON text (what "Copy as JSON" puts on the clipboard).
    std::string GameDataJson() const;
    void CopyJson();
    // Between the values and the chunk tree of a game data table.
    void ToggleChunks();
    void SetSearch(const wxString& text);
    // Selects `item` of the chunk tree as a click would: a DATA chunk's bytes show below it.
    void SelectChunk(const wxTreeListItem& item);

    // For tests and tools that look at the view's parts.
    wxTreeListCtrl* GetValueTree() const { return m_values; }
    wxTreeListCtrl* GetChunkTree() const { return m_chunks; }
    wxTextCtrl* GetChunkBytes() const { return m_chunkBytes; }
    wxListCtrl* GetStringList() const;
    wxSearchCtrl* GetSearch() const { return m_search; }
    wxButton* GetCopyJsonButton() const { return m_copyJson; }
    wxButton* GetChunksButton() const { return m_toggleChunks; }
    bool ShowsChunks() const;
    // The entries the list shows, in order, after the search.
    const std::vector<std::size_t>& GetShownStrings() const { return m_shownStrings; }

private:
    void FillChunks();
    void OnChunkSelected(wxTreeListEvent& event);
    void ShowChunkBytes();
    void Filter();
    void SetPage(int page);

    wxSimplebook* m_book = nullptr;
    wxTreeListCtrl* m_values = nullptr;
    wxPanel* m_chunkPage = nullptr;
    wxTreeListCtrl* m_chunks = nullptr;
    wxTextCtrl* m_chunkBytes = nullptr;
    wxPanel* m_stringPage = nullptr;
    wxSearchCtrl* m_search = nullptr;
    StringListCtrl* m_strings = nullptr;
    wxButton* m_copyJson = nullptr;
    wxButton* m_toggleChunks = nullptr;

    formats::game_data_value m_root;
    bool m_hasValues = false;
    std::vector<preview::chunk_row> m_rows;
    std::vector<unsigned char> m_bytes;
    formats::string_table m_table;
    std::vector<std::size_t> m_shownStrings;
};
