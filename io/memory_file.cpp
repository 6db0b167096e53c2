// A File whose bytes live in one heap buffer; ranges keep the buffer alive.
#include "io/memory_file.h"

namespace {

// Serves a byte vector as a File without copying: map points straight into the buffer, and each
// range's deleter holds a share of it, so ranges may outlive the file. The buffer is const, so
// those pointers stay valid.
class MemoryFile final : public File {
public:
    explicit MemoryFile(std::vector<unsigned char> bytes)
        : bytes_(std::make_shared<const std::vector<unsigned char>>(std::move(bytes)))
    {
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        // Offset equal to the size with length 0 passes and gives an empty range, not a null
        // pointer.
        if (!range_inside(offset, length, bytes_->size()))
            return {};
        const unsigned char* begin = bytes_->data() + offset;
        auto keep = bytes_;
        return shared_bytes(new byte_range{begin, begin + length},
                            [keep](byte_range* r) { delete r; });
    }

    std::uint64_t size() override { return bytes_->size(); }

private:
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
};

} // namespace

std::shared_ptr<File> make_memory_file(std::vector<unsigned char> bytes)
{
    return std::make_shared<MemoryFile>(std::move(bytes));
}
