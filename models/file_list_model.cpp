// File list model: one row per file entry, values fetched and formatted when asked.
#include "models/file_list_model.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/datetime.h>

#include "archive/name_text.h"
#include "models/file_list_format.h"

namespace {

// Two absent values are equal and an absent value orders first.
int compare_optional(const std::optional<std::uint32_t>& a, const std::optional<std::uint32_t>& b)
{
    // With a value missing, the difference of the two flags is the order: absent against 7 gives 0
    // - 1 = -1, and two absent ones give 0. Past this test both can be dereferenced.
    if (!a || !b)
        return int(a.has_value()) - int(b.has_value());
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

wxString time_text(std::uint32_t seconds)
{
    // wxWidgets formats in the local time zone unless told otherwise, so the same seconds can read
    // differently on another machine.
    const wxDateTime when(static_cast<time_t>(seconds));
    return when.FormatISOCombined(' ');
}

} // namespace

unsigned int ArchiveFileListModel::GetColumnCount() const
{
    // Columns 0 to 5 are name or path, size, packed size, time, member archive and block bytes.
    // The numbers are repeated in GetValueByRow, Compare and the sort functions, so moving a
    // column means changing them all.
    return 6;
}

wxString ArchiveFileListModel::GetColumnType(unsigned int) const
{
    return "string";
}

void ArchiveFileListModel::GetValueByRow(wxVariant& variant, unsigned int row,
                                         unsigned int col) const
{
    wxString text;
    // One vector holds both kinds of row: those below m_directoryRows are directories, the rest
    // files. A row past the end matches neither branch and gives an empty text.
    if (m_archive && row < m_directoryRows) {
        // A directory's two sizes are the totals of everything below it, worked out when first
        // asked for. Its time, archive and block cells stay empty.
        const void* directory = m_rows[row];
        if (col == 0)
            text = wxString(name_text(m_archive->name(directory)));
        else if (col == 1 || col == 2)
            text = wxString::FromUTF8(format_byte_size(DirectoryKey(directory, col)));
    } else if (m_archive && row < m_rows.size()) {
        const void* file = m_rows[row];
        switch (col) {
        case 0:
            // The hit vectors are read with the same row number as m_rows, which works only while
            // LoadRows and SortResults keep them parallel.
            if (m_mergedIndex)
                text = wxString::FromUTF8(m_mergedIndex->path(m_mergedHits[row]));
            else if (m_index)
                text = wxString::FromUTF8(m_index->path(m_rowHits[row]));
            else
                text = wxString(name_text(m_archive->name(file)));
            break;
        case 1:
        case 2:
            // The column number is cast straight to a property number, so the two numberings must
            // stay in step. An absent value leaves the cell empty, while a size of 0 is still
            // formatted.
            if (const auto value = m_archive->property(file, file_property(col)))
                text = wxString::FromAscii(format_byte_size(*value).c_str());
            break;
        case 3:
            if (const auto value = m_archive->property(file, file_property::modification_time))
                text = time_text(*value);
            break;
        case 4:
            text = GetFromText(file);
            break;
        case 5:
            text = wxString::FromAscii(format_hex(m_archive->file_block(file)).c_str());
            break;
        default:
            break;
        }
    }
    variant = text;
}

bool ArchiveFileListModel::SetValueByRow(const wxVariant&, unsigned int, unsigned int)
{
    return false;
}

bool ArchiveFileListModel::IsContainer(const wxDataViewItem& item) const
{
    // The list is flat: only the invisible root, which is an item that is not OK, has rows below
    // it.
    return !item.IsOk() && m_archive != nullptr;
}

int ArchiveFileListModel::Compare(const wxDataViewItem& item1, const wxDataViewItem& item2,
                                  unsigned int col, bool ascending) const
{
    const bool first = IsDirectoryRow(item1);
    const bool second = IsDirectoryRow(item2);
    // Directories come first whichever way the rows run.
    if (first != second)
        return first ? -1 : 1;
    // A mixed pair has already returned, so from here both items are directories.
    if (first) {
        // Columns above 2 leave this 0, as directories have no values there to compare.
        int result = 0;
        if (col == 0)
            result = compare_names(m_archive->name(GetHandle(item1)),
                                   m_archive->name(GetHandle(item2)));
        else if (col == 1 || col == 2) {
            // The keys are 64-bit and unsigned, so they are compared rather than subtracted: a
            // difference could wrap or lose its sign as an int.
            const std::uint64_t a = DirectoryKey(GetHandle(item1), col);
            const std::uint64_t b = DirectoryKey(GetHandle(item2), col);
            result = a < b ? -1 : (a > b ? 1 : 0);
        }
        return ascending ? result : -result;
    }
    return CompareHandles(GetHandle(item1), GetHandle(item2), col, ascending);
}

bool ArchiveFileListModel::IsDirectoryRow(const wxDataViewItem& item) const
{
    // IsOk is tested first, so that the root item is not asked for a row number.
    return item.IsOk() && GetRow(item) < m_directoryRows;
}

void ArchiveFileListModel::SetShowDirectories(bool show)
{
    if (show == m_showDirectories)
        return;
    m_showDirectories = show;
    // Results have no directory rows, so while they show the setting is just stored, and the next
    // directory listing picks it up.
    if (m_archive && !IsShowingResults())
        LoadRows();
}

const subtree_totals& ArchiveFileListModel::TotalsOf(const void* directory) const
{
    // Walking a subtree can take long, and sorting by size asks for the same directory again and
    // again, so each total is remembered under the directory's handle.
    const auto known = m_totals.find(directory);
    if (known != m_totals.end())
        return known->second;
    return m_totals.emplace(directory, total_below(*m_archive, directory)).first->second;
}

std::uint64_t ArchiveFileListModel::DirectoryKey(const void* directory, unsigned int col) const
{
    // Any column but 1 gives the packed size, so callers check for 1 or 2 before asking.
    const subtree_totals& totals = TotalsOf(directory);
    return col == 1 ? totals.size : totals.packed_size;
}

int ArchiveFileListModel::CompareHandles(const void* a, const void* b, unsigned int col,
                                         bool ascending) const
{
    if (!m_archive)
        return 0;
    int result;
    if (col == 0)
        result = compare_names(m_archive->name(a), m_archive->name(b));
    else if (col == 4)
        result = FromKey(a).compare(FromKey(b));
    else
        result = compare_optional(m_archive->property(a, file_property(col)),
                                  m_archive->property(b, file_property(col)));
    // A tie stays 0 in both directions. Absent values order first when ascending and therefore
    // last when descending.
    return ascending ? result : -result;
}

void ArchiveFileListModel::SetDirectory(std::shared_ptr<Archive> archive, const void* directory)
{
    // The result state has to go before the rows are loaded: LoadRows tests the merged index, then
    // the plain one, and lists the directory only when both are null.
    m_index.reset();
    m_rowHits.clear();
    m_mergedIndex.reset();
    m_mergedHits.clear();
    m_mergedFound.clear();
    m_archive = std::move(archive);
    // Null when the archive is not a merged one, which leaves the archive column empty. The
    // pointer is into m_archive, so it must be taken afresh whenever that is replaced.
    m_merged = dynamic_cast<const MergedArchive*>(m_archive.get());
    m_directory = directory;
    // The totals are keyed by handle, and a handle means something only within its own archive.
    m_totals.clear();
    LoadRows();
}

void ArchiveFileListModel::ShowResults(std::shared_ptr<Archive> archive,
                                       std::shared_ptr<const search_index> index,
                                       std::vector<std::uint32_t> hits)
{
    m_archive = std::move(archive);
    m_merged = dynamic_cast<const MergedArchive*>(m_archive.get());
    // LoadRows looks at the merged index first, so one left set would hide the hits given here.
    m_mergedIndex.reset();
    m_mergedHits.clear();
    m_mergedFound.clear();
    m_index = std::move(index);
    m_rowHits = std::move(hits);
    LoadRows();
}

void ArchiveFileListModel::ShowMergedResults(std::shared_ptr<Archive> archive,
                                             std::shared_ptr<const merged_search_index> index,
                                             const std::vector<merged_hit>& hits,
                                             const std::vector<const void*>& handles)
{
    m_archive = std::move(archive);
    m_merged = dynamic_cast<const MergedArchive*>(m_archive.get());
    m_index.reset();
    m_rowHits.clear();
    m_mergedIndex = std::move(index);
    // This list keeps the order in which the hits were found and is not sorted itself. LoadRows
    // refills m_mergedHits from it, so each new sort starts from that order.
    m_mergedFound.clear();
    // Occurrences the merged hierarchy leaves out (a damaged list) have no row.
    for (std::size_t i = 0; i < hits.size() && i < handles.size(); ++i)
        if (handles[i] != nullptr)
            m_mergedFound.emplace_back(hits[i], handles[i]);
    LoadRows();
}

wxString ArchiveFileListModel::GetFromText(const void* file) const
{
    const std::optional<std::uint32_t> from = m_merged ? m_merged->archive_of(file) : std::nullopt;
    if (!from)
        return wxString();
    wxString text = wxString::FromUTF8(m_merged->member(*from).relative_path);
    // One holder is taken off the count: a file with three holders reads "(overrides 2)".
    if (m_merged->overrides(file))
        text += wxString::Format(" (overrides %zu)", m_merged->holders(file).size() - 1);
    return text;
}

std::string ArchiveFileListModel::FromKey(const void* file) const
{
    // The sort key leaves out the note on overrides, so all files of one member are equal and keep
    // their order among themselves.
    const std::optional<std::uint32_t> from = m_merged ? m_merged->archive_of(file) : std::nullopt;
    return from ? m_merged->member(*from).relative_path : std::string();
}

std::size_t ArchiveFileListModel::GetResult(const wxDataViewItem& item) const
{
    // A merged hit is a member and a position together, which one number cannot carry, so this
    // answer says nothing about the item.
    if (m_mergedIndex)
        return 0;
    // The index's size stands for "no result", so a caller has to compare with it before using the
    // number as a position.
    if (!m_index || !item.IsOk())
        return m_index ? m_index->size() : 0;
    const unsigned int row = GetRow(item);
    return row < m_rowHits.size() ? m_rowHits[row] : m_index->size();
}

std::string ArchiveFileListModel::GetFileArchivePath(const wxDataViewItem& item) const
{
    const void* file = GetHandle(item);
    if (!m_archive || file == nullptr)
        return std::string();
    std::string path = GetDirectoryPath();
    if (m_mergedIndex) {
        // The last link of the chain is the directory whose stored path is used, and an empty
        // chain leaves the bare file name. m_merged is used without a test, so a merged index must
        // come with a MergedArchive.
        const std::vector<const void*> chain = m_merged->directory_chain(file);
        path = chain.empty() ? std::string() : StoredDirectoryPath(m_archive.get(), chain.back());
    } else if (m_index) {
        // The handle found above shows that the row exists, and the hits run parallel to the rows,
        // so this is a real position and not the "no result" size.
        const std::size_t hit = GetResult(item);
        const void* directory = m_index->directory_at(m_index->directory_of(hit)).item;
        path = StoredDirectoryPath(m_archive.get(), directory);
    }
    const range<const char*> name = m_archive->name(file);
    // The name is appended by length, not as a terminated string. The path before it is empty or
    // ends in '/', so "scar/" and "a.txt" join without a separator.
    path.append(name.begin, name.length());
    return path;
}

wxString ArchiveFileListModel::GetShownPath(const wxDataViewItem& item) const
{
    const void* file = GetHandle(item);
    if (!m_archive || file == nullptr)
        return wxString();
    // Merged results are answered first because GetResult gives 0 for every one of them.
    if (m_mergedIndex)
        return wxString::FromUTF8(m_mergedIndex->path(m_mergedHits[GetRow(item)]));
    if (!m_index)
        return wxString();
    return wxString::FromUTF8(m_index->path(GetResult(item)));
}

void ArchiveFileListModel::SortByColumn(unsigned int col, bool ascending)
{
    // Column and direction are kept, so the next directory or set of results is loaded in the same
    // order.
    m_sortColumn = static_cast<int>(col);
    m_sortAscending = ascending;
    LoadRows();
}

void ArchiveFileListModel::LoadRows()
{
    // Always from the archive's order, so that ties stay in it whatever the previous sort was.
    m_rows.clear();
    // Only the directory listing below raises this again, so results are treated as files from row
    // 0 on.
    m_directoryRows = 0;
    if (m_mergedIndex) {
        // In the order found; ties keep it.
        m_mergedHits.clear();
        m_rows.reserve(m_mergedFound.size());
        m_mergedHits.reserve(m_mergedFound.size());
        for (const auto& [hit, handle] : m_mergedFound) {
            // Both vectors grow in the same step, so row n and hit n describe the same file.
            m_mergedHits.push_back(hit);
            m_rows.push_back(handle);
        }
    } else if (m_index) {
        // Results come in the index's order; ties keep it.
        std::sort(m_rowHits.begin(), m_rowHits.end());
        m_rows.reserve(m_rowHits.size());
        for (const std::uint32_t hit : m_rowHits)
            m_rows.push_back(m_index->item(hit));
    } else if (m_archive) {
        if (m_showDirectories && m_directory) {
            // A damaged list shows in the tree; here it would only be a row that opens nothing.
            const item_range dirs = m_archive->directories(m_directory);
            for (std::uint32_t i = 0; i < dirs.count; ++i)
                if (dirs.at(i) != corrupt_item)
                    m_rows.push_back(dirs.at(i));
            // Taken before the files are appended, and from the rows rather than the range, so
            // corrupt entries that were skipped are not counted.
            m_directoryRows = m_rows.size();
        }
        const item_range files = m_archive->files(m_directory);
        m_rows.reserve(m_rows.size() + files.count);
        for (std::uint32_t i = 0; i < files.count; ++i)
            m_rows.push_back(files.at(i));
    }
    // A negative column means that no sort is wanted, and the rows stay in the order just loaded.
    if (m_sortColumn >= 0)
        SortRows(static_cast<unsigned int>(m_sortColumn), m_sortAscending);
    // This has to be last: it makes the control ask for its values anew, so rows, hits and the
    // directory count must be final by then.
    Reset(static_cast<unsigned int>(m_rows.size()));
}

// Each row's key is read from the archive once, not once per comparison: with a million rows
// that is the difference between a sort the user waits for and one they do not notice.
// The order is exactly CompareHandles': descending negates every comparison, and the stable
// sort keeps equal rows in the archive's order either way.
void ArchiveFileListModel::SortRows(unsigned int col, bool ascending)
{
    if (!m_archive)
        return;
    if (m_index || m_mergedIndex) {
        SortResults(col, ascending);
        return;
    }
    // Directories and files each in their own order, directories first.
    std::vector<const void*> directories(m_rows.begin(),
                                         m_rows.begin() + static_cast<std::ptrdiff_t>(m_directoryRows));
    // SortFileRows sorts the whole of m_rows, so the directories are taken out while it runs.
    m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(m_directoryRows));
    SortFileRows(col, ascending);
    SortDirectoryRows(directories, col, ascending);
    // Putting the directories back in front restores the rule that rows below m_directoryRows are
    // directories. Their number has not changed.
    m_rows.insert(m_rows.begin(), directories.begin(), directories.end());
}

// Directories have names and sizes, no time nor archive: by those columns they keep the
// archive's order.
void ArchiveFileListModel::SortDirectoryRows(std::vector<const void*>& rows, unsigned int col,
                                             bool ascending) const
{
    if (col == 0) {
        std::stable_sort(rows.begin(), rows.end(), [&](const void* a, const void* b) {
            // Equal names give 0, and 0 < 0 is false in either direction, which is the strict
            // order that stable_sort requires.
            const int result = compare_names(m_archive->name(a), m_archive->name(b));
            return (ascending ? result : -result) < 0;
        });
    } else if (col == 1 || col == 2) {
        // DirectoryKey remembers its totals, so a subtree is walked at a directory's first
        // comparison and merely looked up afterwards.
        std::stable_sort(rows.begin(), rows.end(), [&](const void* a, const void* b) {
            const std::uint64_t x = DirectoryKey(a, col);
            const std::uint64_t y = DirectoryKey(b, col);
            return ascending ? x < y : x > y;
        });
    }
}

void ArchiveFileListModel::SortFileRows(unsigned int col, bool ascending)
{
    if (col == 4) {
        std::vector<std::pair<std::string, const void*>> keyed;
        keyed.reserve(m_rows.size());
        for (const void* row : m_rows)
            keyed.emplace_back(FromKey(row), row);
        // Only the keys are compared. Comparing whole pairs would go on to the handles and settle
        // ties by address instead of by the archive's order.
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            m_rows[i] = keyed[i].second;
        return;
    }
    if (col == 0) {
        // A range is a pair of pointers, so no name is copied for the sort.
        std::vector<std::pair<range<const char*>, const void*>> keyed;
        keyed.reserve(m_rows.size());
        for (const void* row : m_rows)
            keyed.emplace_back(m_archive->name(row), row);
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            const int result = compare_names(a.first, b.first);
            return (ascending ? result : -result) < 0;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            m_rows[i] = keyed[i].second;
        return;
    }
    // Absent values order first: they are 0, present ones their value plus one.
    std::vector<std::pair<std::uint64_t, const void*>> keyed;
    keyed.reserve(m_rows.size());
    for (const void* row : m_rows) {
        const auto value = m_archive->property(row, file_property(col));
        // Widening comes before the addition: the largest 32-bit value becomes 4294967296 instead
        // of wrapping to 0, the key of an absent value. A present 0 becomes 1 and so stays apart
        // from an absent one.
        keyed.emplace_back(value ? std::uint64_t{*value} + 1 : 0, row);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : a.first > b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_rows[i] = keyed[i].second;
}

// Results sort through a permutation of the rows, so that rows and index positions move
// together; column 0 orders by the shown path, byte by byte.
void ArchiveFileListModel::SortResults(unsigned int col, bool ascending)
{
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (col == 0 || col == 4) {
        // Building a path makes a new string, so each row's is made once here. The vector must not
        // change during the sort, as the ranges compared point into its strings.
        std::vector<std::string> keys;
        keys.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (col == 4)
                keys.push_back(FromKey(m_rows[i]));
            else
                keys.push_back(m_mergedIndex ? m_mergedIndex->path(m_mergedHits[i])
                                             : m_index->path(m_rowHits[i]));
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // Both text columns go through compare_names, so digits order by value: "a/f2" comes
            // before "a/f10".
            const int result = compare_names({keys[a].data(), keys[a].data() + keys[a].size()},
                                             {keys[b].data(), keys[b].data() + keys[b].size()});
            return (ascending ? result : -result) < 0;
        });
    } else {
        std::vector<std::uint64_t> keys;
        keys.reserve(m_rows.size());
        for (const void* row : m_rows) {
            const auto value = m_archive->property(row, file_property(col));
            keys.push_back(value ? std::uint64_t{*value} + 1 : 0);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? keys[a] < keys[b] : keys[a] > keys[b];
        });
    }
    // order[i] is the old row that moves to place i: with order 2, 0, 1 the new first row is the
    // old third. A second vector is needed, as writing in place would overwrite rows still to be
    // read.
    std::vector<const void*> rows(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        rows[i] = m_rows[order[i]];
    m_rows = std::move(rows);
    // The hits take the same permutation as the rows. Without it a row would show the path of
    // another file.
    if (m_mergedIndex) {
        std::vector<merged_hit> hits(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            hits[i] = m_mergedHits[order[i]];
        m_mergedHits = std::move(hits);
    } else {
        std::vector<std::uint32_t> hits(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            hits[i] = m_rowHits[order[i]];
        m_rowHits = std::move(hits);
    }
}

std::string ArchiveFileListModel::GetDirectoryPath() const
{
    // With no archive a null pointer is passed on, and the answer is an empty path.
    return StoredDirectoryPath(m_archive.get(), m_directory);
}

std::string ArchiveFileListModel::StoredDirectoryPath(const Archive* archive,
                                                      const void* directory)
{
    const char* stored = archive ? archive->directory_path(directory) : nullptr;
    std::string path = stored ? stored : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    // Version 10 stores "\scar" for scar: the path is below the destination all the same.
    path.erase(0, path.find_first_not_of('/'));
    // A path of nothing but slashes has been erased whole, since find_first_not_of then gives
    // npos. It stays empty here, so that no path starts with '/'.
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

const void* ArchiveFileListModel::GetHandle(const wxDataViewItem& item) const
{
    if (!item.IsOk())
        return nullptr;
    const unsigned int row = GetRow(item);
    // An item may carry a row number beyond the present rows; it gives null, which the callers
    // here treat as no file.
    return row < m_rows.size() ? m_rows[row] : nullptr;
}

wxDataViewItem ArchiveFileListModel::FindHandle(const void* handle) const
{
    // Looks through the rows one by one, so the cost grows with the list. The place found is the
    // row as now sorted and holds until the rows are loaded again.
    const auto found = std::find(m_rows.begin(), m_rows.end(), handle);
    if (found == m_rows.end())
        return wxDataViewItem();
    return GetItem(static_cast<unsigned int>(found - m_rows.begin()));
}
