// Whether one file entry of an archive is sound: its bytes lie inside the archive and a
// compressed stream inflates to exactly its size, ends there and carries a matching checksum.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "io/file.h"

enum class severity { damage, warning };

struct problem {
    std::string text;
    severity level;

    bool operator==(const problem&) const = default;
};

// What became of an entry's CRC-32: only where its stream is sound is it compared at all.
enum class crc_result { not_checked, match, mismatch };

struct entry_verdict {
    std::optional<problem> found; // nothing for a sound entry
    crc_result crc = crc_result::not_checked;
    std::uint32_t stored_crc = 0;
    std::uint32_t computed_crc = 0;
};

// Checks entries one after the other with a reusable output buffer; one per thread. Output is
// thrown away as it is made, so memory stays within the buffer for entries of any size.
class entry_checker {
public:
    // Entries of up to `whole_limit` bytes are inflated whole into the buffer by the fast
    // decoder; larger ones, and every stream the fast decoder does not accept, stream through
    // zlib a window at a time.
    explicit entry_checker(std::size_t whole_limit = std::size_t{16} << 20);

    // Nothing for a sound entry. Encrypted entries are not tested (a warning). Stops early,
    // giving nothing, once `cancel` turns true. Throws std::runtime_error with
    // archive_changed_message when the file changed on disk while it was read and the entry
    // seemed to have a problem.
    std::optional<problem> check(File& archive_file, const entry_location& entry,
                                 const std::atomic<bool>* cancel = nullptr);

    // The same, and where the entry carries a CRC-32 and its bytes are otherwise sound, the
    // CRC-32 compared with what it covers. Whether a mismatch is damage is the archive's
    // question: see test_archive. Only a verdict with a problem or a mismatch is checked against
    // a change on disk: a caller that counts sound verdicts asks changed_on_disk() itself before
    // it reports them. `archive_size`, when given, is the file's size as the caller found it
    // once for many entries.
    entry_verdict verify(File& archive_file, const entry_location& entry,
                         const std::atomic<bool>* cancel = nullptr,
                         std::optional<std::uint64_t> archive_size = std::nullopt);

private:
    // The running CRC-32 of the bytes the entry's CRC covers.
    struct crc_tally {
        bool wanted = false;
        std::uint32_t value = 0;
        std::uint64_t covered = 0; // bytes added, always from the first on
        void add(const unsigned char* bytes, std::size_t length);
    };

    std::optional<problem> check_stored(File& archive_file, const entry_location& entry,
                                        crc_tally& crc, const std::atomic<bool>* cancel);
    std::optional<problem> check_stream(File& archive_file, const entry_location& entry,
                                        crc_tally& packed_crc, crc_tally& content_crc,
                                        const std::atomic<bool>* cancel);
    std::optional<problem> check_brotli(File& archive_file, const entry_location& entry,
                                        const unsigned char* whole, crc_tally& packed_crc,
                                        crc_tally& content_crc, const std::atomic<bool>* cancel);
    bool fast_check(const unsigned char* in, std::size_t length, std::uint32_t size,
                    std::optional<problem>& result);
    const unsigned char* read_packed(File& archive_file, std::uint64_t offset,
                                     std::uint32_t length);
    // Adds the packed bytes after a stream's end, which its decoder never asked for.
    bool finish_packed_crc(File& archive_file, const entry_location& entry, crc_tally& crc);

    std::size_t whole_limit_;
    std::uint64_t archive_size_ = 0; // of the file being read by verify()
    std::vector<unsigned char> buffer_;
    // Packed bytes of entries up to whole_limit_, read rather than mapped: no view is mapped,
    // faulted in and unmapped per entry.
    std::unique_ptr<unsigned char[]> packed_;
    std::size_t packed_capacity_ = 0;
};

// What extraction says when a stream gives fewer than `size` bytes; the test's texts for such
// streams start with it, so that both name the same damage alike.
inline constexpr char decompress_failure_message[] = "Could not fully decompress data";
