// The status bar: what is selected (a directory's counts and sizes, or a file's archive path)
// and the archive's version with its stored name.
#pragma once

#include <memory>

#include <wx/string.h>

#include "app/browser_parts.h"
#include "app/deferred_update.h"
#include "app/rows_replaced.h"

class StatusSummary {
public:
    // Makes the window's status bar and keeps it on the list's rows and selection.
    explicit StatusSummary(const BrowserParts& parts);

private:
    void Update();
    wxString DirectorySummaryText(const std::shared_ptr<Archive>& archive, const void* directory);

    BrowserParts m_parts;
    // The status text of the listed directory, kept while only the rows' order changes.
    std::weak_ptr<Archive> m_summaryArchive;
    const void* m_summaryDirectory = nullptr;
    wxString m_summaryText;
    DeferredUpdate m_update;
    RowsReplacedListener m_rowsReplaced;
};
