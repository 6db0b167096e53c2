// What the extract dialog proposes as a destination: the default directory and the save chooser's filters.
#pragma once

#include <wx/string.h>

// `directory` with one '/' appended, unless it is empty or already ends in '/'.
wxString WithTrailingSeparator(const wxString& directory);

// The user's documents directory ending in '/'. Asked of the framework the first time and kept
// for the rest of the program's run; asked again only while the answer is empty.
wxString DefaultExtractDirectory();

// The save chooser's filters for the proposed file `path`: its own extension first (described
// in upper case, matched in lower case), then every file.
wxString SaveFileWildcard(const wxString& path);
