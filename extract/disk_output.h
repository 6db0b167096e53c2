// Directories on disk for the extraction run: testing, creating, and finding what is missing.
#pragma once

#include <string>
#include <vector>

// True when `path` names an existing directory (following symbolic links).
bool directory_exists(const std::string& path);

// Creates the one directory `path`, not its parents; an existing directory counts as made.
// Throws std::runtime_error with directory_failure_text otherwise.
void make_directory(const std::string& path);

// "Could not create directory PATH: REASON", the reason the system's text for `error` (an errno
// value; none when 0).
std::string directory_failure_text(const std::string& path, int error);

// Removes the directory `path` if it is empty; false when it is not there, not empty or cannot
// be removed. Never removes anything inside it.
bool remove_empty_directory(const std::string& path);

// The directories to create, outermost first, so that the missing directory `path` exists
// afterwards. Walks up at the platform's separators ('/'; on Windows '\' as well, elsewhere a
// '\' is part of a name), drops one trailing separator, and stops at the first existing
// ancestor or at the top of the path (its root: "/", "C:\", a share).
std::vector<std::string> missing_directories(std::string path);
