// Entry checks: libdeflate accepts the sound streams quickly; zlib, the reference, reads every
// stream it does not accept and says what is wrong with it. Brotli streams go through
// libbrotli's streaming decoder alone. CRC-32s come from libdeflate.
#include "verify/entry_check.h"

#include <brotli/decode.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cctype>
#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include "archive/content_buffers.h"
#include "archive/entry_facts.h"
#include "archive/fast_decompressor.h"
#include "archive/inflate.h"

namespace {

// Decides whether one archive entry can be read back in full and, where it carries a CRC-32,
// compares it. verify picks a path by storage kind: stored bytes are range-checked and summed if
// needed, Brotli streams go to check_brotli, other streams try fast_check when small and fall back
// to zlib's inflate. The decoders share buffer_ for output that is then dropped, and one of two
// CRC tallies is filled as the bytes pass. verify compares that tally last, once a changed file, a
// cancelled run and a damaged stream are ruled out.
std::string count_text(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

problem damage(std::string text) { return {std::move(text), severity::damage}; }

// For content that comes out short or cannot be read. A stream that yields all its bytes and fails
// afterwards, say on its checksum, goes through damage() without the prefix.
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
    // A zlib header has 8 (deflate) in the low four bits of its first byte, and its two bytes,
    // read as one big-endian number, divide by 31: 78 9C is 30876 = 31 * 996.
    if (length >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0)
        return wrapper::zlib;
    return wrapper::unknown;
}

// Output space for zlib's streaming pass: the bytes are counted and dropped.
constexpr std::size_t sink_size = 256u << 10;
// Packed bytes mapped at once by the streaming pass.
constexpr std::uint32_t input_window = 4u << 20;

class zlib_stream {
public:
    zlib_stream()
    {
        // 15 is the largest window, and the added 32 makes zlib detect a zlib or a gzip header by
        // itself.
        if (inflateInit2(&zs_, 15 + 32) != Z_OK)
            throw std::bad_alloc();
    }
    // A copy would share zlib's inner state, and inflateEnd would free it twice.
    zlib_stream(const zlib_stream&) = delete;
    zlib_stream& operator=(const zlib_stream&) = delete;
    ~zlib_stream() { inflateEnd(&zs_); }
    z_stream* operator->() { return &zs_; }
    z_stream& get() { return zs_; }

private:
    z_stream zs_{};
};

class brotli_state {
public:
    // Null allocator arguments select malloc and free; a null instance then means that memory ran
    // out.
    brotli_state() : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr))
    {
        if (!state_)
            throw std::bad_alloc();
    }
    brotli_state(const brotli_state&) = delete;
    brotli_state& operator=(const brotli_state&) = delete;
    ~brotli_state() { BrotliDecoderDestroyInstance(state_); }
    BrotliDecoderState* get() { return state_; }

private:
    BrotliDecoderState* state_;
};

// libbrotli names its errors like "_ERROR_FORMAT_PADDING_1"; said here as "format padding 1".
std::string brotli_error_text(BrotliDecoderState* state)
{
    std::string text = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
    constexpr std::string_view prefix = "_ERROR_";
    if (text.starts_with(prefix))
        text.erase(0, prefix.size());
    // tolower takes the values of unsigned char, so a char that may be negative is cast first.
    for (char& c : text)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Carries on from the value so far, starting at 0, so pieces added in order give the same sum as
// one call over all the bytes. An unwanted tally ignores the call, which lets the readers add
// bytes without asking first.
void entry_checker::crc_tally::add(const unsigned char* bytes, std::size_t length)
{
    if (!wanted)
        return;
    value = static_cast<std::uint32_t>(libdeflate_crc32(value, bytes, length));
    covered += length;
}

// covered doubles as the read position, which works because packed bytes are added in order and
// without gaps. If the stream of a 20 MiB entry ended in its second 4 MiB window, 8 MiB are
// covered and three more windows are added here. A tally that is not wanted, or already complete,
// gives true at once; false means that a window could not be mapped.
bool entry_checker::finish_packed_crc(File& archive_file, const entry_location& entry,
                                      crc_tally& crc)
{
    while (crc.wanted && crc.covered < entry.packed_size) {
        const auto at = static_cast<std::uint32_t>(crc.covered);
        const std::uint32_t length = std::min(input_window, entry.packed_size - at);
        const shared_bytes window = archive_file.map(entry.offset + at, length);
        if (!window)
            return false;
        crc.add(window->begin, length);
    }
    return true;
}

entry_checker::entry_checker(std::size_t whole_limit) : whole_limit_(whole_limit) {}

// Goes through verify with a copy of the entry marked as having no CRC-32, so the caller's entry
// stays as it was and only the finding comes back.
std::optional<problem> entry_checker::check(File& archive_file, const entry_location& entry,
                                            const std::atomic<bool>* cancel)
{
    entry_location without_crc = entry;
    without_crc.crc = crc_coverage::none;
    return verify(archive_file, without_crc, cancel).found;
}

entry_verdict entry_checker::verify(File& archive_file, const entry_location& entry,
                                    const std::atomic<bool>* cancel,
                                    std::optional<std::uint64_t> archive_size)
{
    archive_size_ = archive_size ? *archive_size : archive_file.size();
    entry_verdict verdict;
    if (entry.encrypted) {
        verdict.found = problem{"encrypted: not tested", severity::warning};
        return verdict;
    }
    const std::optional<std::uint32_t> crc_kept = stored_crc(archive_file, entry);
    crc_tally packed_crc, content_crc;
    (entry.crc == crc_coverage::packed ? packed_crc : content_crc).wanted = crc_kept.has_value();

    const entry_storage storage = entry.storage();
    if (storage == entry_storage::unknown) {
        verdict.found = damage("uses storage kind " + std::to_string(*entry.storage_kind) +
                               ", which this program cannot read");
        return verdict;
    }
    if (storage == entry_storage::stored) {
        // The stored bytes are the content and the packed bytes alike.
        crc_tally& crc = packed_crc.wanted ? packed_crc : content_crc;
        verdict.found = check_stored(archive_file, entry, crc, cancel);
    } else {
        verdict.found = check_stream(archive_file, entry, packed_crc, content_crc, cancel);
    }
    // A problem may be the file's change rather than the entry's. Only a verdict that will be
    // reported costs the look at the file: a test looks once more when it ends, before it calls
    // anything sound.
    if (verdict.found && archive_file.changed_on_disk())
        throw std::runtime_error(archive_changed_message);
    if (cancel && cancel->load(std::memory_order_relaxed))
        return verdict; // the CRC-32 may cover part of the bytes
    const bool stream_sound = !verdict.found || verdict.found->level == severity::warning;
    if (crc_kept && stream_sound && storage != entry_storage::stored &&
        !finish_packed_crc(archive_file, entry, packed_crc))
        return verdict;
    if (crc_kept && stream_sound) {
        verdict.stored_crc = *crc_kept;
        verdict.computed_crc = packed_crc.wanted ? packed_crc.value : content_crc.value;
        verdict.crc = verdict.stored_crc == verdict.computed_crc ? crc_result::match
                                                                  : crc_result::mismatch;
        if (verdict.crc == crc_result::mismatch && archive_file.changed_on_disk())
            throw std::runtime_error(archive_changed_message);
    }
    return verdict;
}

// The pointer refers to packed_ and holds until the next call, which overwrites or replaces the
// buffer. Null means that the read failed.
const unsigned char* entry_checker::read_packed(File& archive_file, std::uint64_t offset,
                                                std::uint32_t length)
{
    if (packed_capacity_ < length) {
        packed_capacity_ = content_buffers::capacity_for(length);
        packed_.reset(new unsigned char[packed_capacity_]);
    }
    return archive_file.read(offset, length, packed_.get()) ? packed_.get() : nullptr;
}

std::optional<problem> entry_checker::check_stored(File& archive_file, const entry_location& entry,
                                                   crc_tally& crc, const std::atomic<bool>* cancel)
{
    // Stored bytes only have to exist; where a CRC-32 covers them they are read for it.
    if (!range_inside(entry.offset, entry.size, archive_size_))
        return damage("Could not map its stored bytes: they lie outside the archive");
    if (!crc.wanted || entry.size == 0)
        return std::nullopt;
    if (entry.size <= whole_limit_) {
        const unsigned char* bytes = read_packed(archive_file, entry.offset, entry.size);
        if (!bytes)
            return damage("Could not map its stored bytes");
        crc.add(bytes, entry.size);
        return std::nullopt;
    }
    for (std::uint32_t at = 0; at < entry.size;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        const std::uint32_t length = std::min(input_window, entry.size - at);
        const shared_bytes window = archive_file.map(entry.offset + at, length);
        if (!window)
            return damage("Could not map its stored bytes");
        crc.add(window->begin, length);
        at += length;
    }
    return std::nullopt;
}

bool entry_checker::fast_check(const unsigned char* in, std::size_t length, std::uint32_t size,
                               std::optional<problem>& result)
{
    const wrapper kind = fast_wrapper(in, length);
    // A size the stream could never make gets no buffer for it: zlib names the shortfall.
    if (kind == wrapper::unknown || size > whole_limit_ || size > length * deflate_max_expansion)
        return false;
    const fast_decompressor decompressor;
    if (!decompressor.get())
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
                                                   crc_tally& packed_crc, crc_tally& content_crc,
                                                   const std::atomic<bool>* cancel)
{
    const std::uint64_t offset = entry.offset;
    const std::uint32_t packed = entry.packed_size;
    const std::uint32_t size = entry.size;
    if (!range_inside(offset, packed, archive_size_))
        return short_stream("its packed bytes lie outside the archive");

    if (packed == 0)
        return short_stream("the entry holds no packed bytes");

    const unsigned char* whole = nullptr;
    if (packed <= whole_limit_) {
        whole = read_packed(archive_file, offset, packed);
        if (!whole)
            return short_stream("its packed bytes cannot be read");
        packed_crc.add(whole, packed);
        if (entry.storage() == entry_storage::brotli)
            return check_brotli(archive_file, entry, whole, packed_crc, content_crc, cancel);
        std::optional<problem> result;
        if (fast_check(whole, packed, size, result)) {
            content_crc.add(buffer_.data(), size);
            return result;
        }
    } else if (entry.storage() == entry_storage::brotli) {
        return check_brotli(archive_file, entry, nullptr, packed_crc, content_crc, cancel);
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
                packed_crc.add(in, length);
            }
            if (fed == 0)
                gzip = gzip_magic(in, length);
            zs->next_in = const_cast<Bytef*>(in);
            zs->avail_in = static_cast<uInt>(length);
            fed += length;
        }
        zs->next_out = buffer_.data();
        zs->avail_out = static_cast<uInt>(sink);
        const uLong before = zs->total_out;
        status = inflate(&zs.get(), Z_NO_FLUSH);
        output_pending = zs->avail_out == 0;
        if (zs->total_out <= size)
            content_crc.add(buffer_.data(), zs->total_out - before);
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

// A null whole means that the packed bytes are mapped and summed here; otherwise the caller has
// summed them already. The Brotli format has no checksum of its own, so changed content that still
// decodes to the right size shows only in the entry's CRC-32.
std::optional<problem> entry_checker::check_brotli(File& archive_file, const entry_location& entry,
                                                   const unsigned char* whole,
                                                   crc_tally& packed_crc, crc_tally& content_crc,
                                                   const std::atomic<bool>* cancel)
{
    const std::uint32_t packed = entry.packed_size;
    const std::uint32_t size = entry.size;
    brotli_state state;
    if (buffer_.size() < sink_size)
        buffer_.resize(sink_size);
    std::uint32_t fed = 0;
    std::size_t avail_in = 0;
    const std::uint8_t* next_in = nullptr;
    std::uint64_t made = 0;
    // Starts as if the decoder had asked for input, so that the first pass feeds it.
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    shared_bytes window;
    for (;;) {
        // Input is replaced only when the decoder asks for it, which it does after using up what
        // it had. When it needs more output room instead, the pass skips this block and hands it
        // the emptied buffer_ again.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            if (fed == packed)
                break;
            if (cancel && cancel->load(std::memory_order_relaxed))
                return std::nullopt;
            const std::uint32_t length = whole ? packed : std::min(input_window, packed - fed);
            next_in = whole;
            if (!whole) {
                window = archive_file.map(entry.offset + fed, length);
                if (!window)
                    return short_stream("its packed bytes cannot be read");
                next_in = window->begin;
                packed_crc.add(next_in, length);
            }
            avail_in = length;
            fed += length;
        }
        std::size_t avail_out = buffer_.size();
        std::uint8_t* next_out = buffer_.data();
        result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                               &next_out, nullptr);
        const std::size_t produced = buffer_.size() - avail_out;
        made += produced;
        if (made > size)
            return damage("the stream holds more than its size of " +
                          count_text(size, "byte", "bytes"));
        content_crc.add(buffer_.data(), produced);
        if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR)
            break;
    }

    const std::string made_text = std::to_string(made) + " of " + std::to_string(size) + " bytes";
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
        if (made < size)
            return short_stream("the stream ends after " + made_text);
        // avail_in is the unread rest of the last piece and packed - fed the part never handed
        // over, as in check_stream.
        const std::uint64_t trailing = avail_in + (packed - fed);
        if (trailing > 0)
            return problem{count_text(trailing, "byte follows", "bytes follow") +
                               " the end of the stream",
                           severity::warning};
        return std::nullopt;
    }
    if (result == BROTLI_DECODER_RESULT_ERROR) {
        // These codes are negative, so the allocation errors run from BLOCK_TYPE_TREES, the
        // lowest, up to CONTEXT_MODES. They are thrown for the same reason as zlib's Z_MEM_ERROR.
        if (BrotliDecoderGetErrorCode(state.get()) <= BROTLI_DECODER_ERROR_ALLOC_CONTEXT_MODES &&
            BrotliDecoderGetErrorCode(state.get()) >= BROTLI_DECODER_ERROR_ALLOC_BLOCK_TYPE_TREES)
            throw std::bad_alloc();
        const std::string message = brotli_error_text(state.get());
        return made < size ? short_stream("the stream is damaged after " + made_text + " (" +
                                          message + ")")
                           : damage("the stream is damaged after its " +
                                    count_text(size, "byte", "bytes") + " (" + message + ")");
    }
    // Input ran out before the stream's end.
    if (made < size)
        return short_stream("the stream is cut off after " + made_text);
    return damage("the stream is cut off before its end");
}
