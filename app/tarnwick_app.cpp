// Application start-up.
#include "app/tarnwick_app.h"

#include "app/tarnwick_frame.h"

bool TarnwickApp::OnInit()
{
    auto* frame = new TarnwickFrame();
    frame->Show(true);
    return true;
}
