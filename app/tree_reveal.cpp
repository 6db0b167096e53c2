// The portable way down the tree.
#include "app/tree_reveal.h"

void RevealThroughControl(wxDataViewCtrl& tree, ArchiveDirectoryTreeModel& model,
                          const std::vector<const void*>& chain)
{
    // RecordChain has to run before the control's calls, which rely on the parents it records; two
    // positions for a chain of three leave the tree untouched.
    if (chain.empty() || model.RecordChain(chain).size() != chain.size())
        return;
    const wxDataViewItem directory(const_cast<void*>(chain.back()));
    // A lone entry point has no directory above it to expand.
    if (chain.size() > 1)
        tree.Expand(wxDataViewItem(const_cast<void*>(chain[chain.size() - 2])));
    tree.Select(directory);
    tree.EnsureVisible(directory);
}
