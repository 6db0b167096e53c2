// The modal dialog that chooses where an archive directory or file goes, and runs the extraction.
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "archive/archive.h"

class wxSizer;
class wxTextCtrl;

class ExtractDialog : public wxDialog {
public:
    // `name` is the item's path inside the archive with '/' separators: for a directory it ends
    // in '/' (empty for an entry point), for a file it ends with the file's name.
    ExtractDialog(wxWindow* parent, std::shared_ptr<Archive> archive, const void* item,
                  std::string name, bool isDirectory);
    ~ExtractDialog() override;
};
