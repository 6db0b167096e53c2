// Window titles from archive paths.
#include "app/make_title.h"

const char* const program_title = "Brannox's Tarnwick";

wxString MakeTitle(const wxString& path)
{
    const wxString program(program_title);
    if (path.empty())
        return program;
    // Either separator counts, so a path typed in the other system's form still splits.
    const size_t at = path.find_last_of("\\/");
    if (at == wxString::npos)
        return path + " - " + program;
    return path.substr(at + 1) + " (" + path.substr(0, at) + ") - " + program;
}
