// What the extract dialog proposes as a destination: the default directory and the save chooser's filters.
#pragma once

#include <wx/string.h>

// `directory` with one separator ('/'; '\' on Windows) appended, unless it is empty or already
// ends in one (on Windows either slash).
wxString WithTrailingSeparator(const wxString& directory);

// Where proposals start, ending in a separator: the folder remembered by
// RememberExtractDirectory while it exists, else the user's documents directory. The documents
// directory is asked of the framework the first time and kept for the rest of the program's run;
// asked again only while the answer is empty.
wxString DefaultExtractDirectory();

// The folder the user last extracted into, offered by later proposals; empty forgets it.
void RememberExtractDirectory(const wxString& directory);
wxString RememberedExtractDirectory();

// The folder a finished extraction went into, as a base for later proposals: `destination`
// without what the proposal added for the item (`name`) where it ends with it, else the
// chosen directory itself (a directory extraction) or the chosen file's directory.
wxString ChosenBaseDirectory(const wxString& destination, const wxString& name, bool isDirectory);

// A typed path with a leading "~" (alone or before '/') standing for the home directory, as in
// every Linux path field; anything else is returned as it is.
wxString ExpandHome(const wxString& typed);

// The save chooser's filters for the proposed file `path`: its own extension first (described
// in upper case, matched in lower case; every file when it has none), then every file.
wxString SaveFileWildcard(const wxString& path);
