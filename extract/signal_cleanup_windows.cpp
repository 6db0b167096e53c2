// Windows: a console control handler (Ctrl+C, Ctrl+Break, the console closed). The system calls
// it on a thread of its own, where taking the lock and removing files is allowed, so no watcher
// is needed. Afterwards the process ends as the system's own handler would end it.
#include "extract/signal_cleanup.h"
#include "extract/staging_registry.h"

#include <windows.h>

#include <string>

#include "extract/relative_names.h"

namespace {

// The folder's contents and then itself; a junction or link inside is removed, never entered.
void remove_tree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L'\\' + name;
            const DWORD attributes = found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW(path.c_str());
            else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                ::RemoveDirectoryW(path.c_str());
            else
                remove_tree(path);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

BOOL WINAPI clean_up_and_end(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    staging_registry& r = staged();
    r.mutex.lock(); // never given back: nothing is staged from here on
    for (staged_entry* entry = r.first; entry; entry = entry->next)
        remove_relative(handle_of(entry->directory), entry->name);
    if (!r.folder.empty()) {
        const std::wstring folder = system_path(r.folder);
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
