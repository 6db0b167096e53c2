// The program's icon on its windows and dialogs.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

enum class IconSource { theme, files, none };

// Makes the installed theme icon the default of every window the program opens, native dialogs
// included; where the theme lacks it (a run from the build tree), the PNGs tarnwick-SIZE.png
// found in `fallbackDirectory`.
IconSource InstallProgramIcon(const wxString& fallbackDirectory);

// The icon at a size fit for the About box, from where InstallProgramIcon found it; no icon
// before that or when it found none.
wxIcon ProgramLogo();

extern const char* const program_icon_name;
