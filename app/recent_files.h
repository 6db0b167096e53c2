// The desktop's list of recently used files, kept by GTK's recent manager.
#pragma once

#include <wx/string.h>

// Adds the archive at the absolute `path`; quietly nothing when it cannot.
void AddToRecentFiles(const wxString& path);

// The manager writes its list a moment after a change: lets it do so before the program ends.
void FlushRecentFiles();
