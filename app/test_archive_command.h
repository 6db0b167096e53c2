// Archive > Test Archive: tests the shown archive in a modeless dialog while it stays browsable.
#pragma once

#include "app/browser_parts.h"

class TestArchiveCommand {
public:
    // `menuId`: the menu item that starts a test, enabled while an archive is shown.
    TestArchiveCommand(const BrowserParts& parts, int menuId);

    void TestArchive();

private:
    BrowserParts m_parts;
    // The name of the file the shown archive was opened from; empty when there is none.
    wxString m_fileName;
};
