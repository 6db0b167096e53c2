// How the window names a file of the shown archive to the user.
#pragma once

#include <wx/string.h>

#include "app/browser_parts.h"

// The path of `file`, listed in the file list's directory, as tarnwick-cli takes it: the entry
// point, the directories, the file, joined by '/'.
wxString ListedFilePath(const BrowserParts& parts, const Archive& archive, const void* file);
// The path of the list's row `item` as the list shows it, for search results too; empty
// without an archive or a file.
wxString ShownFilePath(const BrowserParts& parts, const wxDataViewItem& item);
