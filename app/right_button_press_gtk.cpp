// The event GTK is dispatching, asked directly: wxWidgets reports no mouse event for a press
// that a data view handles itself.
#include "app/right_button_press.h"

#include <gtk/gtk.h>

bool IsRightButtonPress()
{
    GdkEvent* event = gtk_get_current_event();
    if (!event)
        return false;
    guint button = 0;
    const bool press = gdk_event_get_event_type(event) == GDK_BUTTON_PRESS &&
                       gdk_event_get_button(event, &button) && button == 3;
    gdk_event_free(event);
    return press;
}
