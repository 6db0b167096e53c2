// The generic data view finds a row from its parents in time that follows the depth, so its own
// calls serve.
#include "app/tree_reveal.h"

void RevealInTree(wxDataViewCtrl& tree, ArchiveDirectoryTreeModel& model,
                  const std::vector<const void*>& chain)
{
    RevealThroughControl(tree, model, chain);
}
