// Textures of the newer generation (.rrtex): a manifest and texel data in one folder, mips
// stored smallest first, each cut into pieces of at most 64 KiB that are zlib streams where that
// made them smaller.
#pragma once

#include "formats/chunk_file.h"
#include "formats/texture.h"

namespace formats {

// The folder's first DATA TMAN that has a DATA TDAT beside it, searched depth first; false
// when the tree holds none.
bool has_rrtex_manifest(const chunk_tree& tree);

texture_description describe_rrtex(const chunk_tree& tree);
texture_picture decode_rrtex(const chunk_tree& tree, unsigned mip);

// The name of a compression code for display; unknown codes are named by their number.
std::string rrtex_format_name(std::int32_t code);

} // namespace formats
