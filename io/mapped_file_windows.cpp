// Read-only mapped disk files on Windows: one view per request, aligned down to 64 KiB, the
// allocation granularity that MapViewOfFile requires of a view's offset.
#include "io/mapped_file.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "io/view_guard.h"
#include "io/windows_path.h"

namespace {

constexpr std::uint64_t view_granularity = 65536;

const unsigned char no_bytes[1] = {};

using change_mark = std::shared_ptr<std::atomic<bool>>;

// One view; should its bytes become unreadable, the fault handler swaps it for zeros it
// allocated, which UnmapViewOfFile then refuses and VirtualFree releases.
struct mapped_view {
    mapped_view(void* base, std::size_t length, std::uint64_t delta, std::uint32_t wanted,
                change_mark mark)
        : base(base), mark(std::move(mark)), guard(base, length, this->mark.get())
    {
        auto* first = static_cast<const unsigned char*>(base) + delta;
        bytes = {first, first + wanted};
    }
    mapped_view(const mapped_view&) = delete;
    mapped_view& operator=(const mapped_view&) = delete;
    ~mapped_view()
    {
        guard.release();
        if (!::UnmapViewOfFile(base))
            ::VirtualFree(base, 0, MEM_RELEASE);
    }

    void* base;
    change_mark mark;
    view_guard guard;
    byte_range bytes;
};

struct file_facts {
    std::uint64_t size;
    FILETIME modified;
    file_identity identity;
};

bool facts_of(HANDLE file, file_facts& facts)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return false;
    facts.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    facts.modified = info.ftLastWriteTime;
    facts.identity = {info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    return true;
}

class WinFile final : public File {
public:
    WinFile(HANDLE file, HANDLE mapping, const file_facts& at_open)
        : file_(file), mapping_(mapping), at_open_(at_open),
          changed_(std::make_shared<std::atomic<bool>>(false))
    {
    }
    WinFile(const WinFile&) = delete;
    WinFile& operator=(const WinFile&) = delete;
    ~WinFile() override
    {
        ::CloseHandle(mapping_);
        ::CloseHandle(file_);
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        // A view of length 0 would map the whole rest of the file; the bounds are checked here
        // too, so that a request past the end never costs a system call.
        if (!range_inside(offset, length, at_open_.size))
            return {};
        if (length == 0)
            return std::make_shared<byte_range>(byte_range{no_bytes, no_bytes});

        const std::uint64_t delta = offset % view_granularity;
        const std::uint64_t view_offset = offset - delta;
        const auto view_length = static_cast<SIZE_T>(length + delta);
        void* view = ::MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(view_offset >> 32),
                                     static_cast<DWORD>(view_offset), view_length);
        if (!view)
            return {};
        std::shared_ptr<mapped_view> owner;
        try {
            owner = std::make_shared<mapped_view>(view, view_length, delta, length, changed_);
        } catch (...) {
            ::UnmapViewOfFile(view);
            throw;
        }
        return shared_bytes(owner, &owner->bytes);
    }

    std::uint64_t size() override
    {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file_, &size))
            throw std::runtime_error("GetFileSizeEx failed");
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    // Nobody may write the file while it is open here (it is shared for reading only), so a
    // change shows as a view whose bytes could not be read, or, on a share, in the file's facts.
    bool changed_on_disk() const override
    {
        if (changed_->load(std::memory_order_acquire))
            return true;
        file_facts now{};
        if (facts_of(file_, now) && now.size == at_open_.size &&
            ::CompareFileTime(&now.modified, &at_open_.modified) == 0)
            return false;
        changed_->store(true);
        return true;
    }

    std::optional<file_identity> identity() const override { return at_open_.identity; }

private:
    HANDLE file_;
    HANDLE mapping_;
    file_facts at_open_;
    change_mark changed_;
};

} // namespace

std::shared_ptr<File> open_mapped_file(const char* native_path)
{
    const std::wstring path = windows_path(native_path);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_RANDOM_ACCESS,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // Only a disk file: a pipe or a device named like a file is refused before it is mapped.
    file_facts facts{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !facts_of(file, facts) || facts.size == 0) {
        ::CloseHandle(file);
        return {};
    }
    HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        ::CloseHandle(file);
        return {};
    }
    try {
        return std::make_shared<WinFile>(file, mapping, facts);
    } catch (...) {
        ::CloseHandle(mapping);
        ::CloseHandle(file);
        throw;
    }
}

std::shared_ptr<File> open_mapped_file(const char* native_path, std::string& reason,
                                       descriptor_use)
{
    // A mapping without its file handle cannot be remapped: the handle is kept either way.
    std::shared_ptr<File> file = open_mapped_file(native_path);
    if (!file)
        reason = "it could not be opened as a disk file";
    return file;
}
