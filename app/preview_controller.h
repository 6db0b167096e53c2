// The preview of the selected file: the pane below the file list in its splitter, shown and
// hidden by View > Preview, kept on the list's selection, its place remembered.
#pragma once

#include <memory>
#include <string>

#include <wx/string.h>

#include "app/browser_parts.h"
#include "app/deferred_update.h"
#include "app/rows_replaced.h"

class PreviewPane;
class Settings;
class wxSplitterWindow;

class PreviewController {
public:
    // `splitter` holds `listPane` alone until the pane is shown below it; `toggleId` is the
    // menu item that shows and hides the preview, checked while it shows. The shown state and
    // the sash come from `settings`, and go back there when the window closes.
    PreviewController(const BrowserParts& parts, wxSplitterWindow& splitter, wxWindow& listPane,
                      int toggleId, Settings& settings);

    void ShowPreview(bool show);
    // The name list of the older game data tables' keys (a text file, one name a line): read
    // and handed to the pane, and remembered for the next start. False, with a message shown
    // and the list in use kept, when it cannot be read.
    bool UseGameDataNames(const wxString& path);
    // View > Game Data Names...: asks for the file.
    void ChooseGameDataNames();
    // Shows `file` of `archive` (the preview shown first if hidden), whatever is selected.
    void PreviewFile(std::shared_ptr<Archive> archive, const void* file, std::string path);

    PreviewPane* GetPane() const { return m_pane; }

private:
    void Update();
    void Store();

    BrowserParts m_parts;
    wxSplitterWindow& m_splitter;
    wxWindow& m_listPane;
    const int m_toggleId;
    int m_namesId = 0;
    wxString m_namesPath;
    Settings& m_settings;
    PreviewPane* m_pane = nullptr;
    // Where the sash stands while the preview is hidden.
    int m_sash = 0;
    DeferredUpdate m_update;
    // A new directory or archive leaves nothing selected without a selection event.
    RowsReplacedListener m_rowsReplaced;
};
