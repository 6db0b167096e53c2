// The status bar: what is selected (a directory's counts and sizes, or a file's archive path)
// and the archive's version with its stored name.
#pragma once

#include <memory>

#include <wx/string.h>

#include "app/browser_parts.h"
#include "app/rows_replaced.h"

class StatusSummary {
public:
    // Makes the window's status bar and keeps it on the list's rows and selection.
    explicit StatusSummary(const BrowserParts& parts);

    // After the change under way is complete; many requests in one go make one update.
    void RequestUpdate();

private:
    void Update();
    wxString DirectorySummaryText(const std::shared_ptr<Archive>& archive, const void* directory);

    BrowserParts m_parts;
    bool m_updatePending = false;
    // The status text of the listed directory, kept while only the rows' order changes.
    std::weak_ptr<Archive> m_summaryArchive;
    const void* m_summaryDirectory = nullptr;
    wxString m_summaryText;
    RowsReplacedListener m_rowsReplaced;
};
