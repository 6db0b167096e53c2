// The default extraction directory (the documents directory, or the folder last extracted into)
// and the save chooser's filters.
#include "extract/destination_choice.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

wxString WithTrailingSeparator(const wxString& directory)
{
    if (directory.empty() || wxFileName::IsPathSeparator(directory.Last()))
        return directory;
    return directory + wxFILE_SEP_PATH;
}

namespace {

// Only ever touched from the GUI thread.
wxString remembered;

wxString WithoutTrailingSeparators(wxString path)
{
    while (path.length() > 1 && wxFileName::IsPathSeparator(path.Last()))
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
    if (!item.empty() && chosen.length() > item.length() && chosen.EndsWith(item) &&
        wxFileName::IsPathSeparator(chosen[chosen.length() - item.length() - 1]))
        return WithoutTrailingSeparators(chosen.Left(chosen.length() - item.length()));
    return isDirectory ? chosen : wxFileName(chosen).GetPath(wxPATH_GET_VOLUME);
}

wxString ExpandHome(const wxString& typed)
{
    if (typed == "~")
        return wxGetHomeDir();
    if (typed.StartsWith("~/"))
        return WithTrailingSeparator(wxGetHomeDir()) + typed.Mid(2);
    return typed;
}

// The labels keep their familiar "(*.*)" forms; the patterns are the ones that mean the same
// to the toolkit's literal matching ("*.*" would hide names without a dot, "*." match nothing).
wxString SaveFileWildcard(const wxString& path)
{
    const wxString lower = wxFileName(path).GetExt().Lower();
    const wxString upper = lower.Upper();
    const wxString pattern = lower.empty() ? wxString("*") : "*." + lower;
    return upper + " files (*." + lower + ")|" + pattern + "|All files (*.*)|*";
}
