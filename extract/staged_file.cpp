// Temporary names beside the destination, the refusal to write over the archive, the rename.
#include "extract/staged_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "extract/descriptor_write.h"

namespace {

// Short enough that a name of 255 bytes still leaves room for it within the limit of one name.
std::string temporary_name(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    // The start of the name shows what the temporary is for; a multibyte character is not split.
    std::size_t keep = std::min<std::size_t>(name.size(), 64);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.part", static_cast<long>(::getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return "." + name.substr(0, keep) + suffix;
}

} // namespace

staged_file::staged_file(const output_directory& directory, std::string name, std::string shown,
                         const std::vector<file_identity>& keep, bool open_temporary)
    : directory_(directory), name_(std::move(name)), shown_(std::move(shown))
{
    if (name_.empty() || !directory_)
        throw std::runtime_error("Could not open " + shown_ + " for writing");
    // The name itself first: when nothing is there, nothing is behind it either, and the second
    // look is saved for every new file.
    const entry_kind itself = directory_.status(name_, false).kind;
    name_free_ = itself == entry_kind::missing;
    const entry_status target = name_free_ ? entry_status{} : directory_.status(name_, true);
    if (target.kind != entry_kind::missing) {
        // Replacing the archive's name on disk with one of its entries would lose the archive.
        if (target.identity && std::find(keep.begin(), keep.end(), *target.identity) != keep.end())
            throw std::runtime_error("Could not write " + shown_ + ": it is the archive being read");
        if (target.kind != entry_kind::regular)
            throw std::runtime_error("Could not open " + shown_ + " for writing");
    }
    if (itself != entry_kind::missing && itself != entry_kind::regular &&
        itself != entry_kind::symbolic_link)
        throw std::runtime_error("Could not open " + shown_ + " for writing");
    if (open_temporary)
        open();
}

void staged_file::open()
{
    temporary_.directory = directory_.descriptor();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string temporary = temporary_name(name_);
        staging_lock lock;
        fd_ = directory_.create_file(temporary);
        if (fd_ >= 0) {
            temporary_.name = std::move(temporary);
            lock.note(temporary_);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0)
        throw std::runtime_error("Could not open " + shown_ + " for writing");
}

staged_file::~staged_file() { discard(); }

void staged_file::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (temporary_.name.empty())
        return;
    staging_lock lock;
    directory_.remove(temporary_.name);
    lock.forget(temporary_);
    temporary_.name.clear();
}

bool staged_file::adopt(unnamed_file& written)
{
    if (name_free_) {
        // Should the name have been taken meanwhile, the file goes the temporary's way below and
        // replaces whatever took it, as a file written here would.
        if (directory_.link_unnamed(written.descriptor(), name_)) {
            in_place_ = true;
            fd_ = written.release();
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    temporary_.directory = directory_.descriptor();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string linked = temporary_name(name_);
        staging_lock lock;
        if (directory_.link_unnamed(written.descriptor(), linked)) {
            temporary_.name = std::move(linked);
            lock.note(temporary_);
            fd_ = written.release();
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void staged_file::commit()
{
    // Delayed write errors (quota, network file systems) show only at close.
    const int fd = fd_;
    fd_ = -1;
    // A time the system refuses (a file system without them) leaves the file's own: its bytes
    // are what matters.
    if (time_)
        set_modification_time(fd, *time_);
    if (in_place_) {
        // Written whole before it had a name; the file systems that have unnamed files report
        // nothing more when it is closed.
        ::close(fd);
        return;
    }
    bool done = ::close(fd) == 0;
    if (done) {
        staging_lock lock;
        done = directory_.rename(temporary_.name, name_);
        if (done) {
            lock.forget(temporary_);
            temporary_.name.clear();
        }
    }
    if (!done) {
        discard();
        throw std::runtime_error("Could not finish writing " + shown_);
    }
}
