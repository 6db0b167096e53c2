// The program's entry: the wxWidgets application macro.
#include "app/tarnwick_app.h"

wxIMPLEMENT_APP(TarnwickApp);
