// Recently used files through the shell, so that archives opened here show in the program's
// jump list and under Explorer's recent items.
#include "app/recent_files.h"

#include <windows.h>

#include <shlobj.h>

void AddToRecentFiles(const wxString& path)
{
    const std::wstring wide = path.ToStdWstring();
    if (!wide.empty())
        SHAddToRecentDocs(SHARD_PATHW, wide.c_str());
}

// The shell keeps the list itself, at once.
void FlushRecentFiles() {}
