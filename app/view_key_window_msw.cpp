// wxWidgets' own data view, which wxMSW uses, takes the keyboard in the window of its rows.
#include "app/view_key_window.h"

#include <wx/dataview.h>

wxWindow& KeyWindow(wxDataViewCtrl& view) { return *view.GetMainWindow(); }
