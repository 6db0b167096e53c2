// The status bar's two fields and when they are brought up to date.
#include "app/status_summary.h"

#include <wx/datetime.h>

#include "app/archive_paths.h"
#include "archive/number_text.h"
#include "merged/merged_archive.h"
#include "models/directory_summary.h"

namespace {

// Fills a two-field status bar: the first field describes the selection or, failing that, the
// list's contents, and the second describes the archive. Selection events, notifications and
// replaced rows only request m_update, whose callback is Update(). Update() rebuilds both texts
// from the current models and view, so it needs no record of which event came. Only the directory
// summary is kept between updates.
enum { Field_Selection, Field_Version, Field_Count };

// ": 4.1 KB (4 213 bytes)" after a file's path: the exact size, which the list rounds.
wxString SizeText(const Archive& archive, const void* file)
{
    const std::optional<std::uint32_t> size = archive.property(file, file_property::size);
    if (!size)
        return wxString();
    wxString text = ": " + format_byte_size(*size);
    // From 1024 bytes up the exact count follows the short form; a file of 1023 bytes gets the
    // short form alone.
    if (*size >= 1024)
        text += " (" + format_exact_bytes(*size) + ")";
    return text;
}

// A selected file's path, and its time where the archive keeps one, as the list shows it.
wxString WithModifiedTime(wxString path, const Archive& archive, const void* file)
{
    if (const auto time = archive.property(file, file_property::modification_time))
        path += ", modified " + wxDateTime(static_cast<time_t>(*time)).FormatISOCombined(' ');
    return path;
}

} // namespace

// m_rowsReplaced calls into m_update, so the header must keep m_update declared before it: it is
// then constructed first and destroyed last.
StatusSummary::StatusSummary(const BrowserParts& parts)
    : m_parts(parts), m_update(parts.window, [this] { Update(); }),
      m_rowsReplaced(parts.fileListModel, [this] { m_update.Request(); })
{
    m_parts.window.CreateStatusBar(Field_Count);
    // Negative widths are proportions, not pixels: the fields share the bar 3 to 2.
    const int widths[Field_Count] = {-3, -2};
    m_parts.window.SetStatusWidths(Field_Count, widths);

    m_parts.fileListView.Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        m_update.Request();
        // Without Skip() the event would stop here and handlers bound earlier would not see it.
        event.Skip();
    });
    m_parts.notifications.OnSelectionChanged([this] { m_update.Request(); });
}

void StatusSummary::Update()
{
    const ArchiveFileListModel& model = m_parts.fileListModel;
    wxDataViewCtrl& list = m_parts.fileListView;
    // Both texts stay empty without an archive, which clears the fields below.
    wxString selection;
    wxString version;
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (archive) {
        const archive_info info = archive->info();
        version = wxString::Format("SGA version %u", unsigned{info.version});
        if (const auto merged = std::dynamic_pointer_cast<MergedArchive>(archive))
            version = format_count(merged->member_count()) + " SGA archives";
        // FromUTF8 gives an empty string for invalid UTF-8, so such a name is left out like a
        // missing one.
        const wxString name = wxString::FromUTF8(info.name);
        if (!name.empty())
            version += ": " + name;
        // A null handle makes the branches below fall through to the number of selected rows, and
        // with no such count to the files found or the directory summary.
        const void* file = model.GetHandle(list.GetSelection());
        const void* directory = model.GetDirectory();
        if (model.IsShowingResults()) {
            const int selected = list.GetSelectedItemsCount();
            if (file != nullptr)
                selection = WithModifiedTime(
                    ShownFilePath(m_parts, list.GetSelection()) + SizeText(*archive, file), *archive,
                    file);
            else if (selected > 1)
                selection = format_count(static_cast<std::uint64_t>(selected)) + " files selected";
            else
                selection = format_count(model.GetCount()) + " files found";
        } else if (file != nullptr && model.IsDirectoryRow(list.GetSelection()))
            selection = ListedFilePath(m_parts, *archive, file) + "/";
        else if (file != nullptr)
            selection = WithModifiedTime(
                ListedFilePath(m_parts, *archive, file) + SizeText(*archive, file), *archive, file);
        else if (list.GetSelectedItemsCount() > 1)
            selection = format_count(static_cast<std::uint64_t>(list.GetSelectedItemsCount())) +
                        " items selected";
        else if (directory != nullptr)
            selection = DirectorySummaryText(archive, directory);
    }
    m_parts.window.SetStatusText(selection, Field_Selection);
    m_parts.window.SetStatusText(version, Field_Version);
}

// Recounts when either the archive or the directory differs from the last call. The archive is
// held weakly, so the cache does not keep it alive; once it is gone, lock() gives null and a
// reused directory address cannot match the old text.
wxString StatusSummary::DirectorySummaryText(const std::shared_ptr<Archive>& archive,
                                             const void* directory)
{
    // Every sort announces new rows: a directory of a million files is not counted again.
    if (m_summaryArchive.lock() != archive || m_summaryDirectory != directory) {
        m_summaryText = format_directory_summary(summarize_directory(*archive, directory));
        m_summaryArchive = archive;
        m_summaryDirectory = directory;
    }
    return m_summaryText;
}
