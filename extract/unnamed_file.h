// A file written in a directory before it has a name there: invisible until linked, gone when
// closed without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/file.h"

class output_directory;

// Workers write entries they inflated ahead into such files in the entry's own output
// directory, where the bytes are still in their core's cache; the writer later only gives the
// file its name, in the run's order. A run that stops or fails leaves nothing of them behind.
class unnamed_file {
public:
    unnamed_file() = default;
    unnamed_file(unnamed_file&& other) noexcept;
    unnamed_file& operator=(unnamed_file&& other) noexcept;
    ~unnamed_file();

    // `content` written into a new unnamed file in `directory`; empty when the directory does
    // not exist (yet), its file system has no unnamed files, or writing fails: the writer then
    // writes the content itself and meets any failure with its own message.
    static unnamed_file write_in(const std::string& directory, File& content);
    // The same in the directory `below` (relative, "" for `root` itself) beneath `root`, reached
    // as the writer reaches it: empty too when a symbolic link is in the way.
    static unnamed_file write_in(const std::string& root, const std::string& below, File& content);
    // The same in the open `directory`.
    static unnamed_file write_in(const output_directory& directory, File& content);

    explicit operator bool() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    int descriptor() const { return fd_; }
    // The descriptor, now the caller's to close.
    int release();

private:
    unnamed_file(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // `content` written into the new unnamed file `fd` (-1: none).
    static unnamed_file written(int fd, File& content);

    int fd_ = -1;
    std::uint64_t size_ = 0;
};
