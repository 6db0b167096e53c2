/*
 * Does nothing, because POSIX streams already pass bytes through unchanged.
 */
#include "cli/standard_streams.h"

void prepare_standard_streams() {}
