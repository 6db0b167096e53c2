// The data-view model of the file list: the file entries of one archive directory, five columns.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/dataview.h>

#include "archive/archive.h"
#include "merged/merged_search.h"
#include "models/directory_summary.h"
#include "search/search_index.h"

// A virtual list, because the control's general tree models slow down with the square of the row
// count and directories of tens of thousands of files are ordinary. The control then numbers the
// rows itself and sorts nothing, so the model keeps a row-to-handle index and sorts that.
//
// Columns: 0 name, 1 size, 2 packed size, 3 local modification time, 4 the archive a file comes
// from (over many archives as one; empty otherwise), 5 the file's block in hex. Sizes read as
// file managers show them (KB, MB, GB).
class ArchiveFileListModel : public wxDataViewVirtualListModel {
public:
    ArchiveFileListModel() = default;

    unsigned int GetColumnCount() const override;
    wxString GetColumnType(unsigned int col) const override;
    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int col) const override;
    bool SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int col) override;
    // Only the root holds rows, and only once an archive is set.
    bool IsContainer(const wxDataViewItem& item) const override;

    // The order of the rows when sorted by `col`; equal rows compare 0 in both directions.
    int Compare(const wxDataViewItem& item1, const wxDataViewItem& item2, unsigned int col,
                bool ascending) const override;
    bool HasDefaultCompare() const override { return false; }

    // Lists the files of `directory` (a directory or entry point; the root lists nothing),
    // in the order of the current sort, and tells the views to rebuild.
    void SetDirectory(std::shared_ptr<Archive> archive, const void* directory);

    // Whether a directory's sub-directories are listed too, first in either direction of any
    // sort, as file managers list folders: their name and the sizes of everything below them,
    // no time. Off until asked for; search results never hold directories.
    void SetShowDirectories(bool show);
    bool IsShowingDirectories() const { return m_showDirectories; }
    // Whether the row is a sub-directory (its handle a directory's) rather than a file.
    bool IsDirectoryRow(const wxDataViewItem& item) const;
    unsigned int GetDirectoryRowCount() const { return static_cast<unsigned int>(m_directoryRows); }

    // Lists found files in place of a directory's: `hits` are positions in `index` (which reads
    // `archive`). Column 0 then shows each file's whole archive path, entry point first, and
    // sorting by it orders by that path. SetDirectory ends the results.
    void ShowResults(std::shared_ptr<Archive> archive, std::shared_ptr<const search_index> index,
                     std::vector<std::uint32_t> hits);
    // Found occurrences over many archives as one: `hits` in `index`, and each one's file in
    // the merged view (`handles`, null where the view leaves it out), which need not be the
    // listed one.
    void ShowMergedResults(std::shared_ptr<Archive> archive,
                           std::shared_ptr<const merged_search_index> index,
                           const std::vector<merged_hit>& hits,
                           const std::vector<const void*>& handles);
    bool IsShowingResults() const { return m_index != nullptr || m_mergedIndex != nullptr; }
    const search_index* GetIndex() const { return m_index.get(); }
    // The index position of a result row's file; search_index::size() for anything else.
    std::size_t GetResult(const wxDataViewItem& item) const;

    // A row's file as the extract dialog names it: its directory's stored path (as
    // GetDirectoryPath gives it) followed by the file's name; for results too.
    std::string GetFileArchivePath(const wxDataViewItem& item) const;
    // A result row's path as shown: entry point, directories and name, '/' between them;
    // empty while a directory is listed.
    wxString GetShownPath(const wxDataViewItem& item) const;

    // Puts the rows in the order Compare gives for `col`; equal rows keep the archive's order.
    void SortByColumn(unsigned int col, bool ascending);
    // The column the rows are sorted by, or -1 while they are in the archive's order.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // Column 4's text: the relative path of the archive `file` comes from, and whether it
    // overrides others there; empty unless many archives are shown as one.
    wxString GetFromText(const void* file) const;

    // The listed directory's stored path with '/' between components and after the last one,
    // none before the first; empty for an entry point and the root.
    std::string GetDirectoryPath() const;

    const void* GetDirectory() const { return m_directory; }
    // The archive handle of a row's item; null for an item that names no row.
    const void* GetHandle(const wxDataViewItem& item) const;
    // The item of the row showing `handle`; invalid when no row shows it.
    wxDataViewItem FindHandle(const void* handle) const;

    // Any directory's path as GetDirectoryPath gives the listed one's.
    static std::string StoredDirectoryPath(const Archive* archive, const void* directory);

private:
    int CompareHandles(const void* a, const void* b, unsigned int col, bool ascending) const;
    void LoadRows();
    void SortRows(unsigned int col, bool ascending);
    void SortFileRows(unsigned int col, bool ascending);
    void SortDirectoryRows(std::vector<const void*>& rows, unsigned int col, bool ascending) const;
    // Sizes below a listed sub-directory, added up when first asked for.
    const subtree_totals& TotalsOf(const void* directory) const;
    std::uint64_t DirectoryKey(const void* directory, unsigned int col) const;
    void SortResults(unsigned int col, bool ascending);

    std::string FromKey(const void* file) const;

    std::shared_ptr<Archive> m_archive;
    // m_archive when it shows many archives as one.
    const MergedArchive* m_merged = nullptr;
    const void* m_directory = nullptr;
    std::vector<const void*> m_rows;
    // While results are shown: the index they come from and each row's position in it.
    std::shared_ptr<const search_index> m_index;
    std::vector<std::uint32_t> m_rowHits;
    // While occurrences over many archives are shown: their index and each row's hit.
    std::shared_ptr<const merged_search_index> m_mergedIndex;
    std::vector<merged_hit> m_mergedHits;
    // The same with their files, in the index's order, as found.
    std::vector<std::pair<merged_hit, const void*>> m_mergedFound;
    bool m_showDirectories = false;
    std::size_t m_directoryRows = 0; // the first rows, while a directory is listed
    mutable std::unordered_map<const void*, subtree_totals> m_totals;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};
