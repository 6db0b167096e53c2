// Copying an entry's content into a file or descriptor chunk by chunk, in the kernel where possible.
#include "extract/write_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

#include "archive/entry_content.h"

namespace {

bool write_all(int fd, const unsigned char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Owns the descriptor so that every error path closes it; close() reports its own failure.
class output_file {
public:
    explicit output_file(const std::string& path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
    {
    }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool is_open() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    // Delayed write errors (quota, network file systems) show only here. The descriptor is
    // gone afterwards whatever the result, so it is never closed twice.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::uint64_t copy_content(const Archive& archive, const void* item, int out,
                           const std::string& output_name, const std::string& item_name)
{
    std::shared_ptr<File> content = archive.open_file(item);
    if (!content)
        throw std::runtime_error("The archive holds no file content for " + item_name);

    const std::uint64_t size = content->size();
    bool kernel_copy = true; // until the content or the output says it cannot
    std::uint64_t offset = 0;
    while (offset < size) {
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size - offset, extract_chunk_size));
        const std::string map_failure = "Could not map " + std::to_string(length) + " bytes at " +
                                        std::to_string(offset) + " of " + item_name;
        const std::string write_failure = "Could not write " + std::to_string(length) +
                                          " bytes at " + std::to_string(offset) + " for " +
                                          output_name;
        if (kernel_copy) {
            switch (content->copy_to(out, offset, length)) {
            case File::copy_result::copied:
                offset += length;
                continue;
            case File::copy_result::source_unavailable:
                throw std::runtime_error(map_failure);
            case File::copy_result::write_failed:
                throw std::runtime_error(write_failure);
            case File::copy_result::not_supported:
                kernel_copy = false;
                break;
            }
        }
        shared_bytes chunk = content->map(offset, length);
        if (!chunk || chunk->length() != length)
            throw std::runtime_error(map_failure);
        if (!write_all(out, chunk->begin, length))
            throw std::runtime_error(write_failure);
        chunk.reset(); // one chunk mapped at a time
        offset += length;
    }
    return size;
}

} // namespace

// Only a file record has content; anything else (the marker of a damaged list among them) is
// never read. Encrypted content has no bytes we can read either.
void require_file_content(const Archive& archive, const void* item, const std::string& item_name)
{
    if (!archive.property(item, file_property::size))
        throw std::runtime_error("The archive holds no file content for " + item_name);
    if (const auto where = archive.locate(item); where && where->encrypted)
        throw std::runtime_error(encrypted_content_message(archive.name(item)));
}

std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path,
                                  const std::string& item_name_for_messages)
{
    // No output file is created for an item without content.
    require_file_content(archive, item, item_name_for_messages);

    output_file output(output_path);
    if (!output.is_open())
        throw std::runtime_error("Could not open " + output_path + " for writing");
    const std::uint64_t size =
        copy_content(archive, item, output.descriptor(), output_path, item_name_for_messages);
    if (!output.close())
        throw std::runtime_error("Could not finish writing " + output_path);
    return size;
}

std::uint64_t write_entry_to_descriptor(const Archive& archive, const void* item, int out,
                                        const std::string& output_name,
                                        const std::string& item_name_for_messages)
{
    require_file_content(archive, item, item_name_for_messages);
    return copy_content(archive, item, out, output_name, item_name_for_messages);
}
