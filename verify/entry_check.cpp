// Entry checks: libdeflate accepts the sound streams quickly; zlib, the reference, reads every
// stream it does not accept and says what is wrong with it.
#include "verify/entry_check.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include "archive/content_buffers.h"
#include "archive/inflate.h"

namespace {

std::string count_text(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

problem damage(std::string text) { return {std::move(text), severity::damage}; }

problem short_stream(const std::string& detail)
{
    return damage(std::string(decompress_failure_message) + ": " + detail);
}

bool gzip_magic(const unsigned char* in, std::size_t length)
{
    return length >= 2 && in[0] == 0x1F && in[1] == 0x8B;
}

enum class wrapper { unknown, zlib, gzip };

// As zlib's automatic detection decides; gzip with a header CRC is left to zlib, which checks
// it where libdeflate skips it.
wrapper fast_wrapper(const unsigned char* in, std::size_t length)
{
    if (gzip_magic(in, length))
        return length >= 4 && !(in[3] & 0x02) ? wrapper::gzip : wrapper::unknown;
    if (length >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0)
        return wrapper::zlib;
    return wrapper::unknown;
}

struct decompressor_deleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Output space for zlib's streaming pass: the bytes are counted and dropped.
constexpr std::size_t sink_size = 256u << 10;
// Packed bytes mapped at once by the streaming pass.
constexpr std::uint32_t input_window = 4u << 20;

class zlib_stream {
public:
    zlib_stream()
    {
        if (inflateInit2(&zs_, 15 + 32) != Z_OK)
            throw std::bad_alloc();
    }
    zlib_stream(const zlib_stream&) = delete;
    zlib_stream& operator=(const zlib_stream&) = delete;
    ~zlib_stream() { inflateEnd(&zs_); }
    z_stream* operator->() { return &zs_; }
    z_stream& get() { return zs_; }

private:
    z_stream zs_{};
};

} // namespace

entry_checker::entry_checker(std::size_t whole_limit) : whole_limit_(whole_limit) {}

std::optional<problem> entry_checker::check(File& archive_file, const entry_location& entry,
                                            const std::atomic<bool>* cancel)
{
    if (entry.encrypted)
        return problem{"encrypted: not tested", severity::warning};
    std::optional<problem> result;
    if (entry.stored()) {
        // Reading stored bytes proves nothing the format can check; they only have to exist.
        if (!range_inside(entry.offset, entry.size, archive_file.size()))
            result = damage("Could not map its stored bytes: they lie outside the archive");
    } else {
        result = check_stream(archive_file, entry, cancel);
    }
    if (archive_file.changed_on_disk())
        throw std::runtime_error(archive_changed_message);
    return result;
}

bool entry_checker::fast_check(const unsigned char* in, std::size_t length, std::uint32_t size,
                               std::optional<problem>& result)
{
    const wrapper kind = fast_wrapper(in, length);
    // A size the stream could never make gets no buffer for it: zlib names the shortfall.
    if (kind == wrapper::unknown || size > whole_limit_ || size > length * deflate_max_expansion)
        return false;
    thread_local std::unique_ptr<libdeflate_decompressor, decompressor_deleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    // One byte of room more than the content shows a stream that runs on past it.
    const std::size_t room = std::size_t{size} + 1;
    if (buffer_.size() < room)
        buffer_.resize(room);
    std::size_t used = 0;
    std::size_t produced = 0;
    const libdeflate_result outcome =
        kind == wrapper::zlib
            ? libdeflate_zlib_decompress_ex(decompressor.get(), in, length, buffer_.data(), room,
                                            &used, &produced)
            : libdeflate_gzip_decompress_ex(decompressor.get(), in, length, buffer_.data(), room,
                                            &used, &produced);
    if (outcome != LIBDEFLATE_SUCCESS || produced != size)
        return false; // zlib reads it again and names the fault
    if (used < length)
        result = problem{count_text(length - used, "byte follows", "bytes follow") +
                             " the end of the stream",
                         severity::warning};
    return true;
}

std::optional<problem> entry_checker::check_stream(File& archive_file, const entry_location& entry,
                                                   const std::atomic<bool>* cancel)
{
    const std::uint64_t offset = entry.offset;
    const std::uint32_t packed = entry.packed_size;
    const std::uint32_t size = entry.size;
    if (!range_inside(offset, packed, archive_file.size()))
        return short_stream("its packed bytes lie outside the archive");

    if (packed == 0)
        return short_stream("the entry holds no packed bytes");

    const unsigned char* whole = nullptr;
    if (packed <= whole_limit_) {
        if (packed_capacity_ < packed) {
            packed_capacity_ = content_buffers::capacity_for(packed);
            packed_.reset(new unsigned char[packed_capacity_]);
        }
        if (!archive_file.read(offset, packed, packed_.get()))
            return short_stream("its packed bytes cannot be read");
        whole = packed_.get();
        std::optional<problem> result;
        if (fast_check(whole, packed, size, result))
            return result;
    }

    zlib_stream zs;
    if (buffer_.size() < sink_size)
        buffer_.resize(sink_size);
    const std::size_t sink = std::min(buffer_.size(), std::size_t{std::numeric_limits<uInt>::max()});
    bool gzip = false;
    std::uint32_t fed = 0; // packed bytes handed to zlib so far
    int status = Z_OK;
    bool output_pending = false; // the last call filled the sink: zlib may hold more
    shared_bytes window;
    for (;;) {
        if (zs->avail_in == 0 && !output_pending && fed == packed)
            break;
        if (zs->avail_in == 0 && fed < packed) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return std::nullopt;
            const std::uint32_t length = whole ? packed : std::min(input_window, packed - fed);
            const unsigned char* in = whole;
            if (!whole) {
                window = archive_file.map(offset + fed, length);
                if (!window)
                    return short_stream("its packed bytes cannot be read");
                in = window->begin;
            }
            if (fed == 0)
                gzip = gzip_magic(in, length);
            zs->next_in = const_cast<Bytef*>(in);
            zs->avail_in = static_cast<uInt>(length);
            fed += length;
        }
        zs->next_out = buffer_.data();
        zs->avail_out = static_cast<uInt>(sink);
        status = inflate(&zs.get(), Z_NO_FLUSH);
        output_pending = zs->avail_out == 0;
        if (zs->total_out > size)
            return damage("the stream holds more than its size of " +
                          count_text(size, "byte", "bytes"));
        if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR))
            break;
    }

    const std::uint64_t made = zs->total_out;
    const std::string made_text = std::to_string(made) + " of " + std::to_string(size) + " bytes";
    if (status == Z_STREAM_END) {
        if (made < size)
            return short_stream("the stream ends after " + made_text);
        const std::uint64_t trailing = std::uint64_t{zs->avail_in} + (packed - fed);
        if (trailing > 0)
            return problem{count_text(trailing, "byte follows", "bytes follow") +
                               " the end of the stream",
                           severity::warning};
        return std::nullopt;
    }
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status == Z_NEED_DICT)
        return short_stream("the stream needs a preset dictionary");
    const std::string_view message = zs->msg ? zs->msg : "";
    if (status == Z_DATA_ERROR && made == size) {
        if (message == "incorrect data check")
            return damage(gzip ? "the stream's CRC-32 does not match its content"
                               : "the stream's Adler-32 does not match its content");
        if (message == "incorrect length check")
            return damage("the stream's length field does not match its content");
    }
    if (status == Z_DATA_ERROR)
        return made < size ? short_stream("the stream is damaged after " + made_text + " (" +
                                          std::string(message) + ")")
                           : damage("the stream is damaged after its " +
                                    count_text(size, "byte", "bytes") + " (" +
                                    std::string(message) + ")");
    // Input ran out before the stream's end.
    if (made < size)
        return short_stream("the stream is cut off after " + made_text);
    return damage("the stream is cut off before its end and checksum");
}
