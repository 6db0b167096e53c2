// Clicks sent to the display server all at once, faster than any event handling in between.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

namespace gui_test {

struct ScreenClick {
    wxPoint at;
    unsigned int button; // 1 left, 3 right
};

// Queues every click (pointer moved there, button pressed and released) at the display server
// before the program handles any of them, as a very quick hand does; the wx simulator waits
// for each event to be handled, which hides what happens when input arrives in a burst.
void QuickClicks(const std::vector<ScreenClick>& clicks);

} // namespace gui_test
