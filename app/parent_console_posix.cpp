// A Linux program always has the streams its parent gave it.
#include "app/parent_console.h"

void use_parent_console() {}
