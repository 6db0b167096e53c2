// The window of a data view that its key presses reach: the view itself where the toolkit's own
// control draws it (GTK), the inner window of the rows where wxWidgets draws it (Windows), whose
// key-down events go no further.
#pragma once

class wxDataViewCtrl;
class wxWindow;

wxWindow& KeyWindow(wxDataViewCtrl& view);
