// Folders of the program's own for the files it hands to the desktop (Open, drags out of the
// window), where no other user can read them. No wxWidgets.
#pragma once

#include <string>

// Makes a new directory `prefix` followed by random characters inside `parent` and returns its
// path (UTF-8, joined with the platform's separator); empty when none could be made. An
// existing directory is never taken over: a name already taken is retried with another. POSIX
// makes it mode 0700; on Windows it inherits the user's own temporary folder's access, which
// lies in the user's profile.
std::string make_private_folder(const std::string& parent, const std::string& prefix);

// Removes `path` and everything in it, without following links out of it: a link inside is
// removed, not what it leads to. Whatever cannot be removed stays, quietly.
void remove_private_folder(const std::string& path);
