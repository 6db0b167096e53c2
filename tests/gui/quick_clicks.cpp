// The display server's test extension, fed the whole burst of clicks before one flush.
#include "quick_clicks.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace gui_test {

void QuickClicks(const std::vector<ScreenClick>& clicks)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    for (const ScreenClick& click : clicks) {
        XTestFakeMotionEvent(display, -1, click.at.x, click.at.y, CurrentTime);
        XTestFakeButtonEvent(display, click.button, True, CurrentTime);
        XTestFakeButtonEvent(display, click.button, False, CurrentTime);
    }
    XFlush(display);
}

} // namespace gui_test
