// Choosing the view for an entry and preparing its content.
#include "preview/preview_content.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "archive/name_text.h"
#include "preview/content_sniff.h"
#include "preview/entry_prefix.h"
#include "preview/image_decoder_path.h"
#include "preview/text_decode.h"

namespace preview {

namespace {

preview_content message(std::string text)
{
    preview_content content;
    content.message = std::move(text);
    return content;
}

// `content.bytes` holds the whole encoded image.
preview_content whole_image(preview_content content, const char* format)
{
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
    content.size = *size;
    content.format = format;
    content.what = preview_content::kind::image;
    return content;
}

} // namespace

preview_content make_preview(const Archive& archive, const void* item,
                             const std::string& item_path, std::stop_token stop)
{
    try {
        preview_content content;
        content.total_size = archive.property(item, file_property::size).value_or(0);
        std::vector<unsigned char> head =
            read_entry_prefix(archive, item, max_text_bytes, item_path, stop);
        if (stop.stop_requested())
            return content;

        const std::string name = native_path_text(name_text(archive.name(item)));
        const content_type type = sniff_content(head, name);
        if (type.kind == content_kind::image || type.kind == content_kind::texture) {
            if (content.total_size > max_encoded_image_bytes)
                return message("The image is too large to preview: more than 64 MiB");
            if (content.total_size > head.size()) {
                head = read_entry_prefix(archive, item, max_encoded_image_bytes, item_path, stop);
                if (stop.stop_requested())
                    return content;
            }
            content.bytes = std::move(head);
            return whole_image(std::move(content), type.format);
        }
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
        return message(error.what());
    }
}

namespace {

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
    decode_result decoded = decode_in_process(decoder, content.bytes, content.format, stop, limits);
    switch (decoded.outcome) {
    case decode_outcome::cancelled:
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
    content.what = preview_content::kind::message;
    content.bytes.clear();
}

} // namespace preview
