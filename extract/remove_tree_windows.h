// Removing a folder with everything in it on Windows, for the cleanups of private folders.
#pragma once

#include <string>

// Removes `folder` (a wide path as windows_path() gives it) and all below it; read-only files
// too. A junction or directory link inside is removed as a link, never entered: its target is
// someone else's. Best effort: what cannot be removed stays.
void remove_tree(const std::wstring& folder);
