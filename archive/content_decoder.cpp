// The choice of decoder by storage, and whole-buffer decoding for either.
#include "archive/content_decoder.h"

#include "archive/brotli_pipe.h"
#include "archive/inflate.h"
#include "archive/name_text.h"

// Picks the decoder for an entry, for callers that stream and for those holding the whole packed
// input; only Brotli is tested for, so every other kind goes to zlib.
std::unique_ptr<piecewise_decoder> make_content_pipe(entry_storage storage, std::uint64_t size)
{
    if (storage == entry_storage::brotli)
        return std::make_unique<brotli_pipe>(size);
    return std::make_unique<zlib_pipe>(size);
}

bool decode_exactly(entry_storage storage, const unsigned char* in, std::size_t in_length,
                    unsigned char* out, std::size_t out_length)
{
    // A failed fast attempt may leave partial bytes in `out` before zlib rewrites them; out_length
    // 0 succeeds without reading the input.
    if (storage != entry_storage::brotli)
        return inflate_exactly(in, in_length, out, out_length);
    brotli_pipe pipe(out_length);
    return decode_whole(pipe, in, in_length, out, out_length);
}

std::string unknown_storage_message(range<const char*> stored_name, unsigned kind)
{
    return native_path_text(name_text(stored_name)) + " uses storage kind " +
           std::to_string(kind) + ", which this program cannot read";
}
