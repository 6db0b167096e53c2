// Where each platform looks for the image decoder program.
#pragma once

#include <string>

namespace preview {

// The decoder's absolute path as image_decoder_path() describes it, or empty.
std::string find_image_decoder();
// Where an installed decoder would be (for telling the user it is missing): beside this
// program, or in the libexec directory of an installed tree; empty when this program's own
// path is unknown.
std::string expected_image_decoder();

} // namespace preview
