// The archive named on the window program's command line as an absolute path, by the rules of
// the platform's paths. No wxWidgets.
#pragma once

#include <string>

// `path` (not empty) made absolute against `current_directory`; without a known working
// directory a relative path stays relative. On Linux "." components go and ".." ones stay,
// since only the file system knows what they lead to past a symbolic link. On Windows either
// slash separates, a drive or a share is a root, "/C:/..." (a file URI's path) names the drive,
// and the result has the system's backslashes.
std::string absolute_launch_path(const std::string& path, const std::string& current_directory);
