// Windows runs programs, scripts and shortcuts that are opened: Open refuses them.
#include "app/open_refusal.h"

bool open_refused(std::string_view name) { return windows_would_run(name); }
