// Finding and opening the archives that make one merged view: those below a folder, or a list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"

struct member_archive {
    std::string relative_path; // UTF-8 as the file system gives it, '/' between components
    std::shared_ptr<Archive> archive;
};

struct archive_failure {
    std::string relative_path;
    std::string message; // why it could not be opened
};

struct archive_set {
    std::vector<member_archive> archives; // in overriding order: a later one wins
    std::vector<archive_failure> failures;
};

struct folder_scan {
    std::vector<std::string> archives;
    // Sub-folders that could not be read (their relative path ending in '/'), with the system's
    // reason: they may hold archives too.
    std::vector<archive_failure> unreadable;
};

// Every file below `folder` whose name ends in ".sga" (any case), however deep, ordered by its
// path relative to the folder byte by byte, and every sub-folder that could not be read. Throws
// std::runtime_error only when `folder` itself cannot be read.
folder_scan scan_folder(const std::string& folder);
// scan_folder's archives.
std::vector<std::string> find_archives(const std::string& folder);

// Opens the archives of `folder` (scan_folder); those that cannot be opened, or whose
// hierarchy holds a corrupt list (which could hide a file that overrides another), are listed
// in failures and left out, and so is every sub-folder that could not be read.
archive_set open_folder(const std::string& folder);

// Opens `paths` in the order given. Each is named by its file name when all lie in one folder,
// otherwise by the path as given.
archive_set open_archives(const std::vector<std::string>& paths);

// The text that reports one failure, for every reader alike.
std::string failure_text(const archive_failure& failure);
