// The preview of the selected file: the pane below the file list in its splitter, shown and
// hidden by View > Preview, kept on the list's selection, its place remembered.
#pragma once

#include <memory>
#include <string>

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
    Settings& m_settings;
    PreviewPane* m_pane = nullptr;
    // Where the sash stands while the preview is hidden.
    int m_sash = 0;
    DeferredUpdate m_update;
    // A new directory or archive leaves nothing selected without a selection event.
    RowsReplacedListener m_rowsReplaced;
};
