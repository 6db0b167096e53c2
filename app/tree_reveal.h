// Showing a directory deep in the tree: the way down expanded, the directory selected and
// scrolled to, at a cost that follows the depth rather than its square.
#pragma once

#include <vector>

#include <wx/dataview.h>

#include "models/directory_tree_model.h"

// `chain` runs from an entry point down to the directory to show. Every directory above the
// last is expanded and the last one is selected, without a selection event (as Select does),
// and scrolled into view. Nothing happens when the chain is not a path of the tree.
void RevealInTree(wxDataViewCtrl& tree, ArchiveDirectoryTreeModel& model,
                  const std::vector<const void*>& chain);

// The same through the control's own calls, which find every item again from the root: once
// the model knows the chain's parents, expanding the deepest directory above the last opens
// the whole way in one pass.
void RevealThroughControl(wxDataViewCtrl& tree, ArchiveDirectoryTreeModel& model,
                          const std::vector<const void*>& chain);
