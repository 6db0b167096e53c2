// Taking the user to an item named by its path, as the archive test names what it found.
#pragma once

#include <string>

#include "app/browser_parts.h"

// `path`: names joined with '/' from an entry point down, as a test of the shown archive writes
// them; for many archives as one, the member archive's path and ": " before that. A file goes
// as GoToFile takes it, a directory is shown; of a path only partly found, the deepest directory
// found is shown. False when not even its entry point is found.
bool GoToPath(const BrowserParts& parts, const std::string& path);
