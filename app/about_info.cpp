// The About box's texts; the licence is the LICENSE file, built in.
#include "app/about_info.h"

#include "app/licence_text.h"
#include "app/make_title.h"
#include "app/program_icon.h"

wxAboutDialogInfo MakeAboutInfo()
{
    wxAboutDialogInfo info;
    info.SetName(program_title);
    info.SetVersion(TARNWICK_VERSION);
    info.SetDescription("Looks inside SGA archives and extracts files from them.");
    info.SetCopyright("Copyright (c) 2026 The Brannox's Tarnwick developers");
    info.SetLicence(wxString::FromUTF8(licence_text));
    // Without one the toolkit shrinks the window icon to a logo too small to see.
    const wxIcon logo = ProgramLogo();
    if (logo.IsOk())
        info.SetIcon(logo);
    return info;
}
