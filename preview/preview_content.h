// What the preview shows of one entry, worked out from its bytes without any window.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "formats/game_data.h"
#include "formats/name_list.h"
#include "formats/string_table.h"
#include "formats/texture.h"
#include "preview/dds_texture.h"
#include "preview/game_file_content.h"
#include "preview/image_decoder_client.h"
#include "preview/image_header.h"

namespace preview {

// Text and hex views read no more than this of an entry.
inline constexpr std::uint32_t max_text_bytes = 1u << 20;

struct preview_content {
    enum class kind {
        message, text, image, texture, chunk_texture, hex, chunks, game_data, string_table
    };

    kind what = kind::message;
    std::string message;               // message: why nothing else can be shown
    std::string text;                  // text: UTF-8
    std::string format;                // "UTF-8", "PNG", "DDS DXT5", ...
    std::vector<unsigned char> bytes;  // hex: the first bytes; image, chunk_texture: the whole file
    image_size size{0, 0};             // image and texture
    rgba_image pixels;                 // texture, and image once decode_image_content ran
    std::uint64_t total_size = 0;      // of the entry
    bool truncated = false;            // text and hex: the entry goes on beyond `bytes`/`text`
    formats::texture_description texture; // chunk_texture: read from the file, no pixel decoded
    unsigned mip = 0;                  // chunk_texture: the mip in `pixels` (0 = largest)

    // chunks, game_data: the whole file in `bytes`, its chunk tree here, what the walk or the
    // table's reader met in `problems` (a game data table that cannot be read is shown as
    // chunks, its reason first among them).
    std::vector<chunk_row> chunks;
    std::vector<std::string> problems; // string_table: the lines read past
    formats::game_data game_data;      // game_data
    formats::string_table strings;     // string_table
};

// Reads as much of `item` as its kind needs and decodes what it can: text, the first surface of
// a texture, the checked header of an image (whose pixels decode_image_content gets), the
// description of a chunk-file texture (whose pixels decode_texture_content gets). Every
// failure, a damaged archive or a hostile image alike, becomes a message. Returns early, with
// whatever it has, once `stop` is requested.
// `names` names the keys of the older game data tables, which carry none of their own.
preview_content make_preview(const Archive& archive, const void* item,
                             const std::string& item_path, std::stop_token stop = {},
                             const formats::name_list* names = nullptr);

// Decodes the pixels of an image that make_preview gave, in the decoder process at `decoder`:
// afterwards `pixels` and `size` hold them and `bytes` is empty, or the content is a message.
// Left as it is when `stop` is requested.
void decode_image_content(preview_content& content, const std::string& decoder,
                          std::stop_token stop = {}, const image_decoder_limits& limits = {});

// Decodes mip `mip` of a chunk-file texture that make_preview gave, in the decoder process at
// `decoder`: afterwards `mip` and `size` are that mip's, and `pixels` holds it or `message`
// says why not (too large, damaged, the decoder failed). `bytes` keeps the file, for another
// mip. When `stop` is requested, `pixels` stays empty and `message` too.
void decode_texture_content(preview_content& content, unsigned mip, const std::string& decoder,
                            std::stop_token stop = {}, const image_decoder_limits& limits = {});

} // namespace preview
