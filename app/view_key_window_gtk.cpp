// GTK's tree view reports its keys on the data view itself.
#include "app/view_key_window.h"

#include <wx/dataview.h>

wxWindow& KeyWindow(wxDataViewCtrl& view) { return view; }
