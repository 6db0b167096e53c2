// The program's icon on its windows and dialogs.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

// Where the icon came from: the desktop's icon theme, PNG files, or (Windows) the executable's
// own icon resource.
enum class IconSource { theme, files, resource, none };

// Makes the installed theme icon the default of every window the program opens, native dialogs
// included; where the theme lacks it (a run from the build tree), the PNGs tarnwick-SIZE.png
// found in `fallbackDirectory`. On Windows the icon is the executable's resource, which every
// window of the program takes, and `fallbackDirectory` is not used.
IconSource InstallProgramIcon(const wxString& fallbackDirectory);

// The icon at a size fit for the About box, from where InstallProgramIcon found it; no icon
// before that or when it found none.
wxIcon ProgramLogo();

extern const char* const program_icon_name;
