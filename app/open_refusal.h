// What "Open" hands to the desktop: never a file that the system would run as a program.
#pragma once

#include <string_view>

// True when Windows, asked to open a file of this name, would run it: a program, script,
// installer, shortcut, control panel item, registry change and the like, known by the
// extension. The extension is compared ignoring ASCII case, after dropping what Windows drops
// from a name (trailing dots and spaces); a name with an alternate stream ("a.txt:b.exe") is
// refused when any of its parts would be. `name` is the name as written to disk (UTF-8); only
// its last path component counts.
bool windows_would_run(std::string_view name);

// Whether this platform's Open refuses `name`: on Windows what windows_would_run says; on
// Linux nothing, where the desktop's default application decides what a file does.
bool open_refused(std::string_view name);
