// What the About box says: name, version, purpose, copyright and licence.
#pragma once

#include <wx/aboutdlg.h>

wxAboutDialogInfo MakeAboutInfo();
