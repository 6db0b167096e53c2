// How an extraction run reports what it is doing, so that a window, a terminal or nothing at all can show it.
#pragma once

#include <cstdint>
#include <string>

class extract_progress {
public:
    virtual ~extract_progress() = default;

    // The number of items known so far; it only grows, as directories are opened.
    virtual void range(int total) = 0;
    // The number of items reached, counting the one about to be written.
    virtual void value(int done) = 0;
    // The directory or file being worked on, as the user would name it inside the archive.
    virtual void status(const std::wstring& text) = 0;
    // A moment where the caller may repaint and handle input; called before each item's bytes.
    virtual void yield() = 0;
    // Bytes of file content just written; for displays that show throughput.
    virtual void written(std::uint64_t /*bytes*/) {}
    // A file left out because one of its name exists and the run keeps existing files; `bytes`
    // its content's size, which counts as done.
    virtual void skipped(std::uint64_t /*bytes*/) {}
    // Asked after each yield: true ends the run there, before the next item, with everything
    // written so far kept.
    virtual bool stop_requested() { return false; }
};

// For callers that show nothing.
class silent_progress final : public extract_progress {
public:
    void range(int) override {}
    void value(int) override {}
    void status(const std::wstring&) override {}
    void yield() override {}
};
