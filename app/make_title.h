// The main window's title for an archive path.
#pragma once

#include <wx/string.h>

extern const char* const program_title;

// "name (dir) - <program>" split at the last '\' or '/', "path - <program>" when there is no
// separator, the program title alone for an empty path.
wxString MakeTitle(const wxString& path);
