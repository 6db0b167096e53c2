/*
 * Empties the folder depth first, then removes it, since RemoveDirectoryW takes only an empty
 * directory. Failures go unreported, so the console handler checks whether the folder still exists
 * and calls again.
 */
#include "extract/remove_tree_windows.h"

#include <windows.h>

void remove_tree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Recursing into ".." would climb out of the folder; continue still advances through
            // the loop condition.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L'\\' + name;
            const DWORD attributes = found.dwFileAttributes;
            // DeleteFileW refuses a read-only file.
            if (attributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
            // A junction carries both the directory and reparse bits, so the link test must
            // precede the recursion.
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
