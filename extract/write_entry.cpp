// Copying an entry's content into a file or descriptor chunk by chunk, in the kernel where possible.
#include "extract/write_entry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "archive/content_decoder.h"
#include "archive/entry_content.h"
#include "extract/descriptor_write.h"
#include "extract/native_path.h"
#include "extract/staged_file.h"

namespace {

bool write_all(int fd, const unsigned char* bytes, std::size_t length)
{
    while (length > 0) {
        const std::ptrdiff_t written = write_some(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = 0; // no reason given
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// A path given whole: its directory as the caller named it (links there followed, as the user's
// choice), and the last name in it.
struct output_place {
    explicit output_place(const std::string& path)
    {
        const std::size_t root = path_root_length(path);
        std::size_t cut = path.size();
        while (cut > root && !is_path_separator(path[cut - 1]))
            --cut;
        name = path.substr(cut);
        // Within the root, the root itself ("/", "C:\"); before it, where the process is.
        directory = output_directory::open(cut > root ? path.substr(0, cut - 1)
                                           : root > 0 ? path.substr(0, root)
                                                      : std::string("."));
    }

    output_directory directory;
    std::string name;
};

[[noreturn]] void throw_changed(const std::string& item_path)
{
    throw std::runtime_error("The archive changed on disk while " + item_path + " was read");
}

struct chunk_failure {
    const Archive& archive;
    const std::string& item_path;

    [[noreturn]] void operator()(const char* what, std::uint32_t length, std::uint64_t offset,
                                 const char* preposition, const std::string& name) const
    {
        // Bytes that vanished under a mapping are the archive's change, not this chunk's.
        if (archive_changed_on_disk(archive))
            throw_changed(item_path);
        throw std::runtime_error(std::string(what) + std::to_string(length) + " bytes at " +
                                 std::to_string(offset) + preposition + name);
    }

    // A write the system refused, with its reason (`error`, taken right after the write).
    [[noreturn]] void write(int error, std::uint32_t length, std::uint64_t offset,
                            const std::string& name) const
    {
        if (archive_changed_on_disk(archive))
            throw_changed(item_path);
        throw std::runtime_error("Could not write " + std::to_string(length) + " bytes at " +
                                 std::to_string(offset) + " for " + name +
                                 (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
};

std::uint64_t copy_content(const Archive& archive, File& content, int out,
                           const std::string& output_name, const std::string& item_path)
{
    const std::uint64_t size = content.size();
    const chunk_failure fail{archive, item_path};
    bool kernel_copy = true; // until the content or the output says it cannot
    std::uint64_t offset = 0;
    while (offset < size) {
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size - offset, extract_chunk_size));
        if (kernel_copy) {
            switch (content.copy_to(out, offset, length)) {
            case File::copy_result::copied:
                offset += length;
                continue;
            case File::copy_result::source_unavailable:
                fail("Could not map ", length, offset, " of ", item_path);
            case File::copy_result::write_failed:
                fail.write(errno, length, offset, output_name);
            case File::copy_result::not_supported:
                kernel_copy = false;
                break;
            }
        }
        shared_bytes chunk = content.map(offset, length);
        if (!chunk || chunk->length() != length)
            fail("Could not map ", length, offset, " of ", item_path);
        if (!write_all(out, chunk->begin, length))
            fail.write(errno, length, offset, output_name);
        chunk.reset(); // one chunk mapped at a time
        offset += length;
    }
    // Stored bytes are read straight from the archive's pages: if those went away meanwhile,
    // what was written is zeros or another file's bytes.
    if (archive_changed_on_disk(archive))
        throw_changed(item_path);
    return size;
}

// A large compressed entry streamed into `out` a window at a time, as copy_content would write
// it, with the same messages; false for any other entry.
bool stream_content(const Archive& archive, const void* item, int out,
                    const std::string& output_name, const std::string& item_path,
                    std::uint64_t& size)
{
    const std::optional<entry_location> where = archive.locate(item);
    const std::shared_ptr<File> file = archive.file_of(item);
    if (!where || !file)
        return false;
    struct write_failed {
        std::size_t length;
        std::uint64_t offset;
        int error;
    };
    std::uint64_t offset = 0;
    bool streamed = false;
    try {
        streamed = stream_entry_content(
            file, where->offset, where->packed_size, where->size, where->storage(),
            [&](const unsigned char* bytes, std::size_t length) {
                if (!write_all(out, bytes, length))
                    throw write_failed{length, offset, errno};
                offset += length;
            });
    } catch (const write_failed& failure) {
        chunk_failure{archive, item_path}.write(failure.error,
                                                static_cast<std::uint32_t>(failure.length),
                                                failure.offset, output_name);
    } catch (const std::runtime_error& error) {
        if (archive_changed_on_disk(archive))
            throw_changed(item_path);
        throw std::runtime_error(std::string(error.what()) + " of " + item_path);
    }
    size = where->size;
    return streamed;
}

} // namespace

// Only a file record has content; anything else (the marker of a damaged list among them) is
// never read. Encrypted content has no bytes we can read either, nor a storage kind we do not
// know.
void require_file_content(const Archive& archive, const void* item, const std::string& item_path)
{
    if (!archive.property(item, file_property::size))
        throw std::runtime_error("The archive holds no file content for " + item_path);
    const auto where = archive.locate(item);
    if (where && where->encrypted)
        throw std::runtime_error(encrypted_content_message(archive.name(item)));
    if (where && where->storage() == entry_storage::unknown)
        throw std::runtime_error(unknown_storage_message(archive.name(item), *where->storage_kind));
}

std::shared_ptr<File> open_entry(const Archive& archive, const void* item,
                                 const std::string& item_path, content_buffers* buffers)
{
    require_file_content(archive, item, item_path);
    std::shared_ptr<File> content;
    try {
        content = archive.open_file(item, buffers);
    } catch (const std::runtime_error& error) {
        if (archive_changed_on_disk(archive))
            throw_changed(item_path);
        throw std::runtime_error(std::string(error.what()) + " of " + item_path);
    }
    if (!content)
        throw std::runtime_error("The archive holds no file content for " + item_path);
    return content;
}

std::uint64_t write_content_to_file(const Archive& archive, File& content,
                                    const std::string& output_path, const std::string& item_path)
{
    const output_place place(output_path);
    staged_file output(place.directory, place.name, output_path, archive_identities(archive));
    const std::uint64_t size =
        copy_content(archive, content, output.descriptor(), output_path, item_path);
    output.commit();
    return size;
}

std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path, const std::string& item_path)
{
    return write_entry_to_file(
        archive, item, output_path, item_path, [] { return prepared_content{}; }, nullptr);
}

std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path, const std::string& item_path,
                                  const std::function<prepared_content()>& prepare,
                                  content_buffers* buffers)
{
    const output_place place(output_path);
    return write_entry_to_file(archive, item, place.directory, place.name, output_path, item_path,
                               prepare, buffers);
}

std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const output_directory& directory, const std::string& name,
                                  const std::string& output_path, const std::string& item_path,
                                  const std::function<prepared_content()>& prepare,
                                  content_buffers* buffers)
{
    require_file_content(archive, item, item_path);
    staged_file output(directory, name, output_path, archive_identities(archive), false);
    // The file keeps the time the archive gives it, as an archive tool's output does.
    output.keep_time(archive.property(item, file_property::modification_time));
    prepared_content prepared = prepare();
    if (prepared.written) {
        // Its bytes were all read from the archive, and the archive found unchanged after
        // that (open_entry), before it was handed over: a change since cannot be in them, and
        // the run looks once more when it ends.
        const std::uint64_t size = prepared.written.size();
        if (output.adopt(prepared.written)) {
            output.commit();
            return size;
        }
    }
    output.open();
    std::uint64_t size = 0;
    if (prepared.bytes ||
        !stream_content(archive, item, output.descriptor(), output_path, item_path, size)) {
        const std::shared_ptr<File> content =
            prepared.bytes ? prepared.bytes : open_entry(archive, item, item_path, buffers);
        size = copy_content(archive, *content, output.descriptor(), output_path, item_path);
    }
    output.commit();
    return size;
}

std::uint64_t write_entry_to_descriptor(const Archive& archive, const void* item, int out,
                                        const std::string& output_name,
                                        const std::string& item_path)
{
    require_file_content(archive, item, item_path);
    std::uint64_t size = 0;
    if (stream_content(archive, item, out, output_name, item_path, size))
        return size;
    const std::shared_ptr<File> content = open_entry(archive, item, item_path);
    return copy_content(archive, *content, out, output_name, item_path);
}
