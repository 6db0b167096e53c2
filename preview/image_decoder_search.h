// Where each platform looks for the image decoder program.
#pragma once

#include <string>

namespace preview {

// The decoder's absolute path as image_decoder_path() describes it, or empty.
std::string find_image_decoder();

} // namespace preview
