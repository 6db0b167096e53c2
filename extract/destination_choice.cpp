// The default extraction directory (the documents directory, or the folder last extracted into)
// and the save chooser's filters.
#include "extract/destination_choice.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString WithTrailingSeparator(const wxString& directory)
{
    if (directory.empty() || directory.Last() == '/')
        return directory;
    return directory + '/';
}

namespace {

// Only ever touched from the GUI thread.
wxString remembered;

wxString WithoutTrailingSeparators(wxString path)
{
    while (path.length() > 1 && path.Last() == '/')
        path.RemoveLast();
    return path;
}

} // namespace

wxString DefaultExtractDirectory()
{
    if (!remembered.empty() && wxFileName::DirExists(remembered))
        return WithTrailingSeparator(remembered);
    static wxString cached;
    if (cached.empty())
        cached = WithTrailingSeparator(wxStandardPaths::Get().GetDocumentsDir());
    return cached;
}

void RememberExtractDirectory(const wxString& directory)
{
    if (directory.empty()) {
        remembered.clear();
        return;
    }
    // A typed relative destination is relative to where the program runs now.
    wxFileName absolute = wxFileName::DirName(directory);
    absolute.MakeAbsolute();
    remembered = WithoutTrailingSeparators(absolute.GetPath());
}

wxString RememberedExtractDirectory() { return remembered; }

wxString ChosenBaseDirectory(const wxString& destination, const wxString& name, bool isDirectory)
{
    const wxString chosen = WithoutTrailingSeparators(destination);
    const wxString item = WithoutTrailingSeparators(name);
    // Only a whole tail of components counts: "/tmp/xdata" does not end with the item "data".
    if (!item.empty() && chosen.length() > item.length() && chosen.EndsWith("/" + item))
        return WithoutTrailingSeparators(chosen.Left(chosen.length() - item.length()));
    return isDirectory ? chosen : wxFileName(chosen).GetPath(wxPATH_GET_VOLUME);
}

wxString SaveFileWildcard(const wxString& path)
{
    const wxString lower = wxFileName(path).GetExt().Lower();
    const wxString upper = lower.Upper();
    return upper + " files (*." + lower + ")|*." + lower + "|All files (*.*)|*.*";
}
