// A disk file written under a temporary name beside its destination and renamed into place only when complete.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extract/output_directory.h"
#include "extract/signal_cleanup.h"
#include "extract/unnamed_file.h"
#include "io/file.h"

// Checks the destination, `name` in `directory` (`shown` is how messages name it), and opens the
// temporary file; throws std::runtime_error, before anything on disk is changed, when `name` is
// empty, an existing directory or other non-regular file ("Could not open SHOWN for writing"),
// when it is one of the files `keep` (under any name: a hard or a symbolic link to it counts), or when
// the temporary cannot be created. An existing file at `name` stays as it was until commit()
// replaces it; a symbolic link there is replaced, never written through. Without commit() the
// temporary is removed; should the process be told to end meanwhile, it is removed then.
// `directory` must outlive the staged file. With `open_temporary` false only the checks are
// made: the caller then adopt()s a written file or open()s the temporary itself.
class staged_file {
public:
    staged_file(const output_directory& directory, std::string name, std::string shown,
                const std::vector<file_identity>& keep, bool open_temporary = true);
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;
    ~staged_file();

    int descriptor() const { return fd_; }
    const std::string& path() const { return shown_; }

    // Creates the temporary the constructor left for later; throws as the constructor does.
    void open();

    // Takes `written` (complete content from a worker) instead of a temporary of its own, before
    // open(). Where nothing had the name when it was checked, the file is linked there directly:
    // one name made in the directory instead of three (temporary, link, rename), which in a
    // directory of many files is most of the writer's work; commit() then only closes it.
    // Otherwise it is linked beside the destination under a temporary name. False, with nothing
    // changed, where it cannot be linked (another file system, no /proc), and the caller then
    // open()s the temporary and writes into it itself.
    bool adopt(unnamed_file& written);

    // The modification time the file gets when committed (seconds since 1970 UTC); without
    // one it keeps the time it was written.
    void keep_time(std::optional<std::uint32_t> seconds) { time_ = seconds; }

    // Closes the temporary and renames it over the destination; throws "Could not finish
    // writing SHOWN" when either fails, and the destination is then left as it was.
    void commit();

private:
    void discard() noexcept;

    const output_directory& directory_;
    std::string name_;
    std::string shown_;
    bool name_free_ = false; // nothing had the name when the constructor checked it
    bool in_place_ = false;  // adopted under the name itself: nothing left to rename
    staged_entry temporary_; // its name is empty when there is none on disk
    int fd_ = -1;
    std::optional<std::uint32_t> time_;
};
