// Temporary names beside the destination, the refusal to write over the archive, the rename.
#include "extract/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {

// Short enough that a name of 255 bytes still leaves room for it within the limit of one name.
std::string temporary_name(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t cut = path.rfind('/');
    const std::string directory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // The start of the name shows what the temporary is for; a multibyte character is not split.
    std::size_t keep = std::min<std::size_t>(name.size(), 64);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    name.resize(keep);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.part", static_cast<long>(::getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return directory + "." + name + suffix;
}

} // namespace

staged_file::staged_file(const std::string& path, std::optional<file_identity> keep) : path_(path)
{
    if (path.empty() || path.back() == '/')
        throw std::runtime_error("Could not open " + path + " for writing");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        const file_identity existing{static_cast<std::uint64_t>(st.st_dev),
                                     static_cast<std::uint64_t>(st.st_ino)};
        // Replacing the archive's name on disk with one of its entries would lose the archive.
        if (keep && existing == *keep)
            throw std::runtime_error("Could not write " + path + ": it is the archive being read");
        if (!S_ISREG(st.st_mode))
            throw std::runtime_error("Could not open " + path + " for writing");
    }
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw std::runtime_error("Could not open " + path + " for writing");

    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = temporary_name(path);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        throw std::runtime_error("Could not open " + path + " for writing");
}

staged_file::~staged_file() { discard(); }

void staged_file::discard() noexcept
{
    if (temporary_.empty())
        return;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool staged_file::adopt(unnamed_file& written)
{
    char source[48];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", written.descriptor());
    std::string linked;
    for (int attempt = 0; attempt < 100 && linked.empty(); ++attempt) {
        std::string name = temporary_name(path_);
        if (::linkat(AT_FDCWD, source, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            linked = std::move(name);
        else if (errno != EEXIST)
            return false;
    }
    if (linked.empty())
        return false;
    ::close(fd_);
    ::unlink(temporary_.c_str());
    temporary_ = std::move(linked);
    fd_ = written.release();
    return true;
}

void staged_file::commit()
{
    // Delayed write errors (quota, network file systems) show only at close.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        discard();
        throw std::runtime_error("Could not finish writing " + path_);
    }
    temporary_.clear();
}
