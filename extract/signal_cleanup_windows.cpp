// Windows: a console control handler (Ctrl+C, Ctrl+Break, the console closed). The system calls
// it on a thread of its own, where taking the lock and removing files is allowed, so no watcher
// is needed. Afterwards the process ends as the system's own handler would end it.
#include "extract/signal_cleanup.h"
#include "extract/staging_registry.h"

#include <windows.h>

#include <string>

#include "extract/relative_names.h"
#include "extract/remove_tree_windows.h"

namespace {

BOOL WINAPI clean_up_and_end(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    staging_registry& r = staged();
    r.mutex.lock(); // never given back: nothing is staged from here on
    for (staged_entry* entry = r.first; entry; entry = entry->next)
        remove_relative(handle_of(entry->directory), entry->name);
    if (!r.folder.empty()) {
        const std::wstring folder = windows_path(r.folder);
        // A directory still being made inside can make one pass fall short.
        for (int pass = 0; pass < 3 && !folder.empty() &&
                           ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
             ++pass)
            remove_tree(folder);
    }
    // What the system's handler does, short of running exit handlers while other threads
    // still write: the exit status a console reports for an interrupted program.
    ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

} // namespace

void install_signal_cleanup()
{
    // Ctrl+C ignored by whoever started the process (a new process group) stays so: the system
    // does not call handlers for it then. There is no file-size signal to turn into an error.
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(clean_up_and_end, TRUE); });
}
