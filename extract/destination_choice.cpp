// The default extraction directory, cached for the program's run, and the save chooser's filters.
#include "extract/destination_choice.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString WithTrailingSeparator(const wxString& directory)
{
    if (directory.empty() || directory.Last() == '/')
        return directory;
    return directory + '/';
}

wxString DefaultExtractDirectory()
{
    // Only ever touched from the GUI thread.
    static wxString cached;
    if (cached.empty())
        cached = WithTrailingSeparator(wxStandardPaths::Get().GetDocumentsDir());
    return cached;
}

wxString SaveFileWildcard(const wxString& path)
{
    const wxString lower = wxFileName(path).GetExt().Lower();
    const wxString upper = lower.Upper();
    return upper + " files (*." + lower + ")|*." + lower + "|All files (*.*)|*.*";
}
