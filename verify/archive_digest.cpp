// Keyed MD5 digests through Nettle: a small plain C interface to a well-kept hash library.
#include "verify/archive_digest.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cstring>

namespace {

// Hashed as written, hyphens included and without the closing zero. Each digest has its own key,
// so even the same bytes would give two different values.
constexpr char data_key[] = "E01519D6-2DB7-4640-AF54-0A23319C56C3";
constexpr char header_key[] = "DFC9AF62-FC1B-4180-BC27-11CCE87D3EFF";
constexpr std::uint64_t data_field = 12;
constexpr std::uint64_t header_field = 156;
// 4 MiB, the most that is mapped in one step; it also keeps each length within 32 bits.
constexpr std::uint32_t chunk = 4u << 20;

bool has_digest_fields(unsigned version) { return version == 2 || version == 4 || version == 5; }

// The context is a plain struct that holds the whole running state, so it can be returned by value
// and fed further. The key has to go in first, as MD5 depends on the order of its input.
md5_ctx keyed(const char* key)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, std::strlen(key), reinterpret_cast<const std::uint8_t*>(key));
    return ctx;
}

// Feeds [offset, end) of the file a chunk at a time; false when a chunk cannot be read.
bool feed(md5_ctx& ctx, File& file, std::uint64_t offset, std::uint64_t end,
          const std::function<bool()>& cancelled)
{
    // An empty range succeeds without mapping anything or asking for cancellation.
    while (offset < end) {
        if (cancelled && cancelled())
            return false;
        // The minimum is taken in 64 bits before narrowing, so a long remainder is not cut off. A
        // range of 10 MiB goes in steps of 4, 4 and 2.
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, end - offset));
        const shared_bytes bytes = file.map(offset, length);
        if (!bytes)
            return false;
        md5_update(&ctx, bytes->length(), bytes->begin);
        offset += length;
    }
    return true;
}

// md5_digest also resets the context, key included, so each context can be finished only once.
digest_bytes finish(md5_ctx& ctx)
{
    digest_bytes out;
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

} // namespace

std::optional<stored_digests> read_stored_digests(const Archive& archive)
{
    if (!has_digest_fields(archive.info().version))
        return std::nullopt;
    // The header digest is the later field, so mapping up to its end, 156 + 16 = 172 bytes, covers
    // both.
    const shared_bytes header = archive.archive_file()->map(0, header_field + 16);
    if (!header)
        return std::nullopt;
    stored_digests out;
    std::memcpy(out.data.data(), header->begin + data_field, out.data.size());
    std::memcpy(out.header.data(), header->begin + header_field, out.header.size());
    return out;
}

std::optional<stored_digests> compute_digests(const Archive& archive,
                                              const std::function<bool()>& cancelled)
{
    const archive_info info = archive.info();
    File& file = *archive.archive_file();
    const std::uint64_t start = info.data_header_offset;
    const std::uint64_t end = file.size();
    // The order matters: end - start would wrap if start were larger. Subtracting also avoids
    // overflow in start plus size. With a file of 1000 bytes and a start of 900, a header of 200
    // is refused because only 100 remain.
    if (start > end || info.data_header_size > end - start)
        return std::nullopt;

    md5_ctx header = keyed(header_key);
    if (!feed(header, file, start, start + info.data_header_size, cancelled))
        return std::nullopt;
    md5_ctx data = keyed(data_key);
    // Starts again at the data header, so those bytes are hashed twice, once under each key.
    if (!feed(data, file, start, end, cancelled))
        return std::nullopt;
    return stored_digests{finish(data), finish(header)};
}

std::vector<problem> check_archive_digests(const Archive& archive, const std::function<bool()>& cancelled)
{
    std::vector<problem> problems;
    if (archive.info().version != 2)
        return problems;
    const std::optional<stored_digests> stored = read_stored_digests(archive);
    const std::optional<stored_digests> computed = compute_digests(archive, cancelled);
    // Must come before the test for missing digests: compute_digests returns nothing on
    // cancellation too, and a stopped run would otherwise be reported as damage.
    if (cancelled && cancelled())
        return problems;
    if (!stored || !computed) {
        problems.push_back({"the archive's checksums cannot be computed: its data header lies "
                            "outside the file",
                            severity::damage});
        return problems;
    }
    // The two results are judged separately. A changed byte in the data header breaks both
    // digests, one after it breaks only this one.
    if (stored->data != computed->data)
        problems.push_back({"the archive checksum (MD5 in header bytes 12-27, over the data "
                            "header and all data) does not match",
                            severity::damage});
    if (stored->header != computed->header)
        problems.push_back({"the data header checksum (MD5 in header bytes 156-171) does not "
                            "match",
                            severity::damage});
    return problems;
}

std::string hex_text(const digest_bytes& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High half first, and a leading zero is kept: 10 becomes "0a", so a digest always gives
        // 32 characters.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}
