// Deflating zeros a mebibyte at a time.
#include "testsupport/zeros_stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include <zlib.h>

namespace sga_test {

byte_buffer zeros_stream(std::uint64_t length)
{
    // Value-initialised because deflateInit reads zalloc, zfree and opaque; null ones select
    // zlib's own allocator. If it fails, the result is an empty buffer.
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK)
        return {};
    const std::vector<unsigned char> zeros(1 << 20, 0);
    byte_buffer packed;
    std::vector<unsigned char> out(1 << 16);
    int status = Z_OK;
    do {
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(length, zeros.size()));
        // Subtracted before the flush is chosen, so the last piece itself carries Z_FINISH: 2.5
        // MiB goes in as 1, 1 and 0.5 MiB, finishing on the third. A length of 0 finishes at once
        // with a valid empty stream.
        length -= piece;
        zs.next_in = const_cast<Bytef*>(zeros.data());
        zs.avail_in = piece;
        const int flush = length == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean deflate has more to give, so it runs again until room is
        // left; by then the piece is consumed and next_in can be reset.
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            status = deflate(&zs, flush);
            packed.insert(packed.end(), out.data(), out.data() + (out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (length > 0 || status != Z_STREAM_END);
    deflateEnd(&zs);
    return packed;
}

DirSpec slow_search_tree(int count)
{
    const auto text = [](const std::string& name, const std::string& content) {
        return FileSpec{.name = name,
                        .content = byte_buffer(content.begin(), content.end()),
                        .storage = Storage::zlib};
    };
    const std::uint32_t size = 256u << 20;
    // Deflated once, as 256 pieces, and copied into each zeros entry.
    const byte_buffer zeros = zeros_stream(size);
    DirSpec root{.files = {text("first.txt", "needle at the start\n")}};
    for (int i = 0; i < count; ++i) {
        root.files.push_back(FileSpec{.name = "zeros" + std::to_string(i) + ".bin",
                                      .storage = Storage::zlib,
                                      .size = size,
                                      .packed = zeros});
        root.files.push_back(text("after" + std::to_string(i) + ".txt", "needle again\n"));
    }
    root.files.push_back(text("last.txt", "needle at the end\n"));
    return root;
}

} // namespace sga_test
