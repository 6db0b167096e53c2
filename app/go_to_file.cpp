// Showing a file's directory and selecting the file, for whatever found it.
#include "app/go_to_file.h"

#include "app/tree_reveal.h"

bool GoToFile(const BrowserParts& parts, const std::vector<const void*>& chain, const void* file)
{
    if (chain.empty())
        return false;
    // Expanding each directory of the way down by itself would expand all above it again.
    RevealInTree(parts.treeView, parts.treeModel, chain);
    parts.notifications.ShowDirectory(wxDataViewItem(const_cast<void*>(chain.back())));

    wxDataViewCtrl& list = parts.fileListView;
    const wxDataViewItem row = parts.fileListModel.FindHandle(file);
    list.UnselectAll();
    if (row.IsOk()) {
        list.Select(row);
        list.SetCurrentItem(row);
        list.EnsureVisible(row);
    }
    parts.notifications.SelectionChanged();
    return true;
}
