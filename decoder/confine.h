// The decoder process giving up what it does not need, before it reads a byte of the image.
#pragma once

namespace image_decode {

// Leaves the process with its standard input and output (as bytes), standard error and nothing
// else to reach the world with; ends it when that cannot be done. The parent has already set the
// limits on memory and CPU time.
void confine_decoder();

} // namespace image_decode
