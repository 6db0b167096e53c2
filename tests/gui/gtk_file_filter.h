// What the toolkit's file chooser does with a dialog's filters: whether a name passes one.
#pragma once

class wxFileDialog;

namespace gui_test {

// True when the chooser's filter number `index` (in the order of the wildcard) shows a file
// called `name`; the chooser is asked itself, since it reads the patterns its own way.
bool FilterShows(wxFileDialog& dialog, int index, const char* name);

} // namespace gui_test
