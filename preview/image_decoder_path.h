// Where the preview finds its image decoder program.
#pragma once

#include <string>

namespace preview {

// The decoder program beside this program's executable (the build tree, and an installed tree on
// Windows), or else, on POSIX, in ../libexec/tarnwick/ from it (an installed tree); empty when
// none has it, which makes every decoding fail. Always an absolute path. Tests may set another.
std::string image_decoder_path();
void set_image_decoder_path(std::string path);

// Where the decoder should be, for the message that says it is not installed: the path set or
// found, or else where an installed one would be.
std::string expected_image_decoder_path();

} // namespace preview
