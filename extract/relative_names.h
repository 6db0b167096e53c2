// Windows only: names opened relative to an open directory handle, as openat does elsewhere, so
// that a directory renamed or swapped for a junction meanwhile is never looked up again by
// path. User paths become wide ones through io/windows_path.h.
#pragma once

#include <windows.h>

#include <string>

#include "io/windows_path.h"

// Opens `name`, one component (no separator, ':', "." or ".."), inside `directory` with
// NtCreateFile's `access`, `disposition` and `options` (FILE_OPEN_REPARSE_POINT among them
// opens a link itself, never what it points to); new files get `attributes`. Every other opener
// may read, write and delete it meanwhile unless `share` says otherwise. The handle, or
// INVALID_HANDLE_VALUE with errno set (EEXIST when FILE_CREATE meets a taken name).
HANDLE open_relative(HANDLE directory, const std::string& name, ACCESS_MASK access,
                     ULONG disposition, ULONG options, ULONG attributes = FILE_ATTRIBUTE_NORMAL,
                     ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// Gives the open `file` (opened with DELETE access) the name `name` in `directory`, replacing a
// file or link there when `replace`; false with errno set (EEXIST when taken).
bool rename_relative(HANDLE file, HANDLE directory, const std::string& name, bool replace);

// Whether `file` (opened with DELETE access) goes when its last handle is closed.
bool set_delete_on_close(HANDLE file, bool remove);

// Removes the file or link `name` in `directory` (a link itself, never what it points to).
bool remove_relative(HANDLE directory, const std::string& name);

// The open directory behind a C runtime descriptor, or INVALID_HANDLE_VALUE.
HANDLE handle_of(int fd);
// A C runtime descriptor over `handle`, binary and with `flags`; -1 (and `handle` closed) when
// the runtime has no room for it.
int descriptor_of(HANDLE handle, int flags);
