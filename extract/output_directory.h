// The directories an extraction writes into, and the names inside them, reached without following
// a symbolic link anywhere below the destination the user chose. Every operation on a name is
// made relative to an open directory, never by looking a path up again. The platform's calls for
// this live behind this header alone.
#pragma once

#include <optional>
#include <string>

#include "io/file.h"

enum class entry_kind { missing, regular, directory, symbolic_link, other };

struct entry_status {
    entry_kind kind = entry_kind::missing;
    std::optional<file_identity> identity; // when it exists
};

class output_directory {
public:
    output_directory() = default;
    output_directory(output_directory&& other) noexcept;
    output_directory& operator=(output_directory&& other) noexcept;
    output_directory(const output_directory&) = delete;
    output_directory& operator=(const output_directory&) = delete;
    ~output_directory();

    // The directory `path` as the user named it: symbolic links on the way there are theirs to
    // choose and are followed. Empty when it is not a directory that can be opened.
    static output_directory open(const std::string& path);

    // `relative` (names joined with '/', none empty, "." or "..") below this directory: every
    // directory before its last name must exist, the last is created when missing. No symbolic
    // link is followed on the way: one met throws "Could not write below LINK: it is a symbolic
    // link" (LINK is path() followed by the names up to it), and nothing is made through it.
    // Any other failure throws "Could not create directory " + path() + relative + "/".
    output_directory make_below(const std::string& relative) const;

    explicit operator bool() const { return fd_ >= 0; }
    // How messages name this directory: as given to open(), then the relative names; ends in a
    // separator unless empty.
    const std::string& path() const { return path_; }
    // The open directory, for calls made relative to it (on Windows a C runtime descriptor over
    // the directory's handle).
    int descriptor() const { return fd_; }

    // What `name` in this directory is, the link itself or (follow) what it points to.
    entry_status status(const std::string& name, bool follow) const;
    // A new regular file `name`, never an existing one nor through a link: a descriptor open for
    // writing (binary), or -1 with errno set (EEXIST when the name is taken). Meant for
    // temporaries: where the system marks files hidden, it is so until rename() moves it.
    int create_file(const std::string& name) const;
    // A new file without a name in this directory, open for writing, or -1. Where the system has
    // no such files (Windows), a hidden temporary name that is deleted when the file is closed
    // without link_unnamed(), however the process ends.
    int create_unnamed() const;
    // Gives the unnamed file `fd` the new name `name`; false with errno set (EEXIST when taken).
    // On Windows the file moves to the name (its temporary name goes) and may come from another
    // directory on the same volume.
    bool link_unnamed(int fd, const std::string& name) const;
    // Renames `from` to `to` inside this directory, replacing a file or link named `to`.
    bool rename(const std::string& from, const std::string& to) const;
    void remove(const std::string& name) const noexcept;

    // create_unnamed() in the directory `relative` (as for make_below; "" for `root` itself)
    // below the directory `root` (opened as open() does), without creating anything: -1 when it
    // is not there (yet), or a link is in the way. For workers that run ahead of the writer.
    static int create_unnamed_below(const std::string& root, const std::string& relative);
    // The directory `relative` below `root` reached as create_unnamed_below() reaches it, kept
    // open for many unnamed files; empty when it is not there (yet) or a link is in the way.
    static output_directory open_below(const std::string& root, const std::string& relative);

    // Whether names below the destination are resolved one at a time, as on kernels that lack the
    // call resolving them all at once (false: that call where the kernel has it). For tests.
    static void resolve_one_at_a_time(bool walk);

private:
    output_directory(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
};
