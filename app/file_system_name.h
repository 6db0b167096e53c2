// Paths between the window's text and the wx-free layers, which take them as the file system's
// own bytes: on Linux the bytes of the file name encoding (a name that is not UTF-8 still opens),
// on Windows UTF-8, which the layers turn into UTF-16 at the system's calls.
#pragma once

#include <string>

#include <wx/string.h>

std::string ToFileSystemName(const wxString& path);
wxString FromFileSystemName(const std::string& path);
