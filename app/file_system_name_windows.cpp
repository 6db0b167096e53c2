// File names on Windows are UTF-16; inside the program they travel as UTF-8, never through the
// ANSI code page.
#include "app/file_system_name.h"

std::string ToFileSystemName(const wxString& path) { return path.utf8_string(); }

wxString FromFileSystemName(const std::string& path) { return wxString::FromUTF8(path); }
