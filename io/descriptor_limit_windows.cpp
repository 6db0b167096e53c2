#include "io/descriptor_limit.h"

// Handles have no per-process limit of this kind on Windows.
void raise_descriptor_limit() {}
