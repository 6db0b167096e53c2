// The data-view model of the file list: the file entries of one archive directory, five columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dataview.h>

#include "archive/archive.h"

// A virtual list, because the control's general tree models slow down with the square of the row
// count and directories of tens of thousands of files are ordinary. The control then numbers the
// rows itself and sorts nothing, so the model keeps a row-to-handle index and sorts that.
//
// Columns: 0 name, 1 size, 2 packed size, 3 local modification time, 4 the file's block in hex.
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

    // Puts the rows in the order Compare gives for `col`; equal rows keep the archive's order.
    void SortByColumn(unsigned int col, bool ascending);
    // The column the rows are sorted by, or -1 while they are in the archive's order.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // The listed directory's stored path with '/' between components and after the last one,
    // none before the first; empty for an entry point and the root.
    std::string GetDirectoryPath() const;

    const void* GetDirectory() const { return m_directory; }
    // The archive handle of a row's item; null for an item that names no row.
    const void* GetHandle(const wxDataViewItem& item) const;
    // The item of the row showing `handle`; invalid when no row shows it.
    wxDataViewItem FindHandle(const void* handle) const;

private:
    int CompareHandles(const void* a, const void* b, unsigned int col, bool ascending) const;
    void LoadRows();
    void SortRows(unsigned int col, bool ascending);

    std::shared_ptr<Archive> m_archive;
    const void* m_directory = nullptr;
    std::vector<const void*> m_rows;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};
