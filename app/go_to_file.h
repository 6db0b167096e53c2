// Taking the user to a file of the shown archive: its directory in the tree, the file selected
// in the list.
#pragma once

#include <vector>

#include "app/browser_parts.h"

// `chain`: the directories from the entry point down to the file's own directory; each above
// the last is expanded on the way, and the last selected.
// `file` is selected in the list when the directory lists it. False for an empty chain.
bool GoToFile(const BrowserParts& parts, const std::vector<const void*>& chain, const void* file);
