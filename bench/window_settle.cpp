// Event settling and header clicks for the window figure.
#include "window_settle.h"

#include <wx/app.h>
#include <wx/evtloop.h>

void SettleEvents()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // An idle handler that keeps asking for more would make this spin: give up after a while.
    for (int round = 0; round < 100000; ++round) {
        bool busy = false;
        while (loop->Pending()) {
            loop->Dispatch();
            busy = true;
        }
        if (wxTheApp->ProcessIdle())
            busy = true;
        if (!busy && !loop->Pending())
            return;
    }
}

void ClickColumnHeader(wxDataViewCtrl* view, unsigned int index)
{
    wxDataViewColumn* column = view->GetColumn(index);
    const bool ascending = !column->IsSortKey() || !column->IsSortOrderAscending();
    column->SetSortOrder(ascending);
    wxDataViewEvent event(wxEVT_DATAVIEW_COLUMN_SORTED, view, column);
    view->ProcessWindowEvent(event);
}
