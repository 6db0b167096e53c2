// Linux leaves what an opened file does to the desktop's default application for its type.
#include "app/open_refusal.h"

bool open_refused(std::string_view) { return false; }
