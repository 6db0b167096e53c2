// Textures of the older generation: .rtx (one FOLD TXTR), .rsh (textures and a material under
// FOLD SHRF) and team-colour textures (.wtp, FOLD TPAT: a base image and grey masks, one per
// team-colour layer). Their images are DXT1, DXT3 or DXT5 blocks or 32-bit B, G, R, A.
#pragma once

#include "formats/chunk_file.h"
#include "formats/texture.h"

namespace formats {

// Which row of the older images' data is the picture's top is not settled; the readers keep
// the data's rows and the flip in this one switch. True: the data begins with the bottom row.
inline constexpr bool older_texture_rows_bottom_up = true;

// Whether the tree's top level is one of the older texture kinds.
bool is_older_texture(const chunk_tree& tree);

texture_description describe_older_texture(const chunk_tree& tree);
texture_picture decode_older_texture(const chunk_tree& tree, unsigned mip);

} // namespace formats
