// File names on Linux are bytes in the file name encoding of the toolkit.
#include "app/file_system_name.h"

#include <wx/strconv.h>

std::string ToFileSystemName(const wxString& path)
{
    const wxCharBuffer native = path.fn_str();
    return native.data() != nullptr ? std::string(native.data(), native.length()) : std::string();
}

wxString FromFileSystemName(const std::string& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}
