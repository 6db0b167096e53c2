// Right button presses on Windows, watched as they are dispatched: wxMSW's data views handle
// the press themselves (selecting the row under it) and report the click only on release.
#include "app/right_button_press.h"

#include <wx/event.h>
#include <wx/eventfilter.h>

namespace {

bool pressing = false;

// Sees every event before its handlers do: a right button press sets the flag for the handling
// that follows, and the next mouse or keyboard event, or the idle time after the press was
// handled, clears it.
class RightPressWatch final : public wxEventFilter {
public:
    RightPressWatch() { wxEvtHandler::AddFilter(this); }
    ~RightPressWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
            pressing = true;
        else if (type == wxEVT_IDLE || event.IsKindOf(wxCLASSINFO(wxMouseEvent)) ||
                 event.IsKindOf(wxCLASSINFO(wxKeyEvent)))
            pressing = false;
        return Event_Skip;
    }
};

// Watching from the start, before the first press.
RightPressWatch watch;

} // namespace

bool IsRightButtonPress() { return pressing; }
