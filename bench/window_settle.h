// Driving the window as a user would and waiting until the toolkit has finished reacting.
#pragma once

#include <wx/dataview.h>

// Handles every pending event, redraw and idle task until nothing is left to do: the moment the
// user sees the result.
void SettleEvents();

// What a click on the header of the view's column `index` does: the control turns the column's
// order (ascending on the first click) and reports wxEVT_DATAVIEW_COLUMN_SORTED.
void ClickColumnHeader(wxDataViewCtrl* view, unsigned int index);
