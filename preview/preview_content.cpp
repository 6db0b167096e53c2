// Choosing the view for an entry and preparing its content.
#include "preview/preview_content.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "archive/name_text.h"
#include "formats/format_error.h"
#include "formats/texture_limits.h"
#include "preview/content_sniff.h"
#include "preview/entry_prefix.h"
#include "preview/image_decoder_path.h"
#include "preview/text_decode.h"

namespace preview {

namespace {

// Turns one archive entry into content to show. The entry's first bytes are read and classified; a
// kind that needs the whole file is then checked against a size limit, read in full and passed to
// the helper for that kind. Pixels of ordinary images and chunk-file textures wait for two later
// steps, which hand the kept bytes to a decoder process and write the outcome into the same
// content. In the first stage, a failure that is caught replaces the content with a bare message.
preview_content message(std::string text)
{
    preview_content content;
    content.message = std::move(text);
    return content;
}

// `content.bytes` holds the whole encoded image.
preview_content whole_image(preview_content content, const char* format)
{
    // DDS is decoded at once in this process and leaves with pixels and no bytes. The other
    // formats leave with only their header checked and their bytes kept for decode_image_content.
    if (std::string(format) == "DDS") {
        try {
            const dds_header header = parse_dds_header(content.bytes);
            content.pixels = decode_dds(content.bytes, header);
            content.size = {header.width, header.height};
            content.format = "DDS " + header.format;
            content.what = preview_content::kind::texture;
            content.bytes.clear();
        } catch (const dds_error& error) {
            return message(error.what());
        }
        return content;
    }
    const std::optional<image_size> size = image_dimensions(content.bytes, format);
    if (!size)
        return message(std::string("The image is damaged: its ") + format +
                       " header cannot be read");
    if (const char* refusal = image_size_refusal(*size))
        return message(refusal);
    // The size that the header declares; decode_image_content replaces it with that of the decoded
    // picture.
    content.size = *size;
    content.format = format;
    content.what = preview_content::kind::image;
    return content;
}

// `content.bytes` holds the whole chunk file.
preview_content chunk_texture(preview_content content)
{
    try {
        content.texture = formats::describe_texture(content.bytes);
    } catch (const formats::format_error& error) {
        return message("The texture cannot be shown: " + std::string(error.what()));
    }
    content.format = content.texture.format;
    content.size = {content.texture.width, content.texture.height};
    content.what = preview_content::kind::chunk_texture;
    return content;
}

// The whole of `item`, which is at most max_encoded_image_bytes long, read after its first
// bytes `head`; empty when `stop` came first.
std::vector<unsigned char> whole_entry(const Archive& archive, const void* item,
                                       const std::string& item_path, std::uint64_t total_size,
                                       std::vector<unsigned char> head, std::stop_token stop)
{
    // A head that holds the whole entry is used as it is: 300 KiB fit in the 1 MiB prefix, while
    // an entry of 3 MiB is read a second time.
    if (total_size > head.size())
        return read_entry_prefix(archive, item, max_encoded_image_bytes, item_path, stop);
    return head;
}

// `content.bytes` holds the whole file.
preview_content game_file_content(preview_content content, game_file kind,
                                  const formats::name_list* names)
{
    // This span looks into content.bytes, so whatever reads through it must finish before the
    // bytes are cleared.
    const std::span<const unsigned char> file(content.bytes);
    if (kind == game_file::string_table) {
        content.strings = formats::read_string_table(file);
        content.problems = content.strings.problems;
        content.format = "string table";
        content.what = preview_content::kind::string_table;
        content.bytes.clear();
        return content;
    }
    formats::chunk_tree tree;
    try {
        tree = formats::read_chunk_tree(file);
    } catch (const formats::format_error& error) {
        return message(error.what());
    }
    content.chunks = chunk_rows(tree, file);
    content.format = "chunk file version " + std::to_string(tree.version);
    // Set before the table is tried: if read_game_data throws, a complete chunk view is already in
    // place to fall back on.
    content.what = preview_content::kind::chunks;
    if (kind == game_file::game_data) {
        try {
            content.game_data = formats::read_game_data(file, names);
            content.problems = content.game_data.warnings;
            content.format = content.game_data.older ? "game data table (older)" : "game data table";
            content.what = preview_content::kind::game_data;
            // Leaves before the tree's problems are added, so a table that was read lists only its
            // own warnings.
            return content;
        } catch (const formats::format_error& error) {
            content.problems.push_back(error.what());
        }
    }
    for (const formats::chunk_problem& problem : tree.problems)
        content.problems.push_back(problem.message);
    return content;
}

} // namespace

preview_content make_preview(const Archive& archive, const void* item,
                             const std::string& item_path, std::stop_token stop,
                             const formats::name_list* names)
{
    try {
        preview_content content;
        content.total_size = archive.property(item, file_property::size).value_or(0);
        // One prefix of at most 1 MiB serves to recognise the kind and, for text and hex, is also
        // the content shown.
        std::vector<unsigned char> head =
            read_entry_prefix(archive, item, max_text_bytes, item_path, stop);
        // A stopped read may have left the head short, so nothing is judged from it. The caller
        // has to look at its token before it uses what comes back.
        if (stop.stop_requested())
            return content;

        const std::string name = native_path_text(name_text(archive.name(item)));
        // A chunk-file texture is described here and decoded by mip later, a game file read
        // into its tree or rows, an image's header checked here and its pixels decoded later;
        // each needs the whole file.
        const bool chunk_file_texture = formats::looks_like_texture(head, name);
        // Each test runs only when those before it found nothing, so a chunk file taken for a
        // texture is not also read as game data.
        const game_file game = chunk_file_texture ? game_file::none : game_file_kind(head, name);
        const content_type type = chunk_file_texture || game != game_file::none
                                      ? content_type{}
                                      : sniff_content(head, name);
        const bool image =
            type.kind == content_kind::image || type.kind == content_kind::texture;
        if (chunk_file_texture || game != game_file::none || image) {
            // Checked before the second read, so an oversized file costs no more than its prefix.
            // Exactly 64 MiB still passes.
            if (content.total_size > max_encoded_image_bytes)
                return message(std::string(chunk_file_texture ? "The texture"
                                           : image            ? "The image"
                                                              : "The file") +
                               " is too large to preview: more than 64 MiB");
            content.bytes = whole_entry(archive, item, item_path, content.total_size,
                                        std::move(head), stop);
            // Without this check, the missing bytes of a stopped read would be reported as a
            // damaged file.
            if (stop.stop_requested())
                return content;
            if (chunk_file_texture)
                return chunk_texture(std::move(content));
            if (game != game_file::none)
                return game_file_content(std::move(content), game, names);
            return whole_image(std::move(content), type.format);
        }
        // A 3 MiB entry with a 1 MiB head is truncated; one of exactly 1 MiB is not.
        content.truncated = content.total_size > head.size();
        if (type.kind == content_kind::text) {
            content.text = decode_text(head, type.encoding);
            content.format = encoding_name(type.encoding);
            content.what = preview_content::kind::text;
            return content;
        }
        content.bytes = std::move(head);
        content.what = preview_content::kind::hex;
        return content;
    } catch (const std::runtime_error& error) {
        // Takes the runtime errors that no helper caught closer to their source; exceptions of
        // other types still leave the function.
        return message(error.what());
    }
}

namespace {

// Passing an error_code makes a path that cannot be examined answer false instead of throwing.
// Asked only after a failed decoding, to choose the wording of the message.
bool decoder_installed(const std::string& decoder)
{
    // The path is UTF-8 on every platform.
    const std::filesystem::path path(std::u8string(decoder.begin(), decoder.end()));
    std::error_code error;
    return !decoder.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

void decode_image_content(preview_content& content, const std::string& decoder,
                          std::stop_token stop, const image_decoder_limits& limits)
{
    // The format goes to the decoder just as whole_image set it, so rewording it for display would
    // change the request too.
    decode_result decoded = decode_in_process(decoder, content.bytes, content.format, stop, limits);
    switch (decoded.outcome) {
    case decode_outcome::cancelled:
        // Nothing has been written yet, so the content keeps its encoded bytes and could still be
        // decoded.
        return;
    case decode_outcome::decoded:
        content.pixels = std::move(decoded.image);
        content.size = {content.pixels.width, content.pixels.height};
        content.bytes.clear();
        return;
    case decode_outcome::damaged:
        content.message = "The image is damaged: its " + content.format + " data cannot be decoded";
        break;
    case decode_outcome::failed:
        content.message = "This image could not be decoded";
        if (!decoder_installed(decoder))
            content.message += ": the image decoder is not installed (expected at " +
                               (decoder.empty() ? expected_image_decoder_path() : decoder) + ")";
        break;
    }
    // Only the damaged and failed outcomes break out to here.
    content.what = preview_content::kind::message;
    content.bytes.clear();
}

void decode_texture_content(preview_content& content, unsigned mip, const std::string& decoder,
                            std::stop_token stop, const image_decoder_limits& limits)
{
    // The content may be a copy of one whose earlier mip was shown or refused, so that outcome is
    // cleared first.
    content.pixels = {};
    content.message.clear();
    content.mip = mip;
    // Each mip halves the sides, rounding down but not below 1: a 1024 x 16 texture has 32 x 1
    // pixels at mip 5. The shift is capped at 31 because shifting a 32-bit value by 32 or more is
    // undefined.
    const std::uint32_t width = std::max(1u, content.texture.width >> std::min(mip, 31u));
    const std::uint32_t height = std::max(1u, content.texture.height >> std::min(mip, 31u));
    content.size = {width, height};
    try {
        formats::require_picture_size(width, height);
    } catch (const formats::format_error&) {
        // The kind stays chunk_texture with the message beside it, and the bytes are kept, so
        // another mip can still be chosen.
        content.message = "Mip " + std::to_string(mip) + " is " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels, too large to show: the limit is " +
                          std::to_string(formats::max_texture_side) + " pixels a side and " +
                          std::to_string(formats::max_texture_pixels >> 20) + " megapixels";
        return;
    }
    decode_result decoded = decode_texture_in_process(decoder, content.bytes, mip, stop, limits);
    switch (decoded.outcome) {
    case decode_outcome::cancelled:
        return;
    case decode_outcome::decoded:
        content.pixels = std::move(decoded.image);
        content.size = {content.pixels.width, content.pixels.height};
        return;
    case decode_outcome::damaged:
        content.message = "The texture is damaged: mip " + std::to_string(mip) + " of its " +
                          content.format + " data cannot be decoded";
        return;
    case decode_outcome::failed:
        content.message = "Mip " + std::to_string(mip) + " of this texture could not be decoded";
        return;
    }
}

} // namespace preview
