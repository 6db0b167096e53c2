// Private folders on Windows: CreateDirectoryW under a random name, wide long paths throughout.
#include "app/private_folder.h"

#include <windows.h>

#include <bcrypt.h>

#include <array>

#include "extract/remove_tree_windows.h"
#include "io/windows_path.h"

namespace {

// Creates and removes folders with random names. make_private_folder draws a name and tries to
// create it, drawing again only if that name was taken; any other error gives an empty string.
// remove_private_folder deletes the whole tree, or just the link when the path itself is one.
constexpr int name_attempts = 100;
constexpr std::size_t random_characters = 8;

// Letters and digits: nothing a file system folds, ignores or treats specially.
std::string random_name_part()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, random_characters> bytes{};
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::string();
    std::string part;
    // sizeof counts the terminating null, so the divisor is 36: byte 38 gives index 2, 'c'.
    for (const unsigned char byte : bytes)
        part += alphabet[byte % (sizeof alphabet - 1)];
    return part;
}

} // namespace

std::string make_private_folder(const std::string& parent, const std::string& prefix)
{
    if (parent.empty())
        return std::string();
    const bool separated = parent.back() == '\\' || parent.back() == '/';
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::string part = random_name_part();
        // Empty means the random source failed; no guessable name is used instead.
        if (part.empty())
            return std::string();
        const std::string path = parent + (separated ? "" : "\\") + prefix + part;
        if (CreateDirectoryW(windows_path(path).c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::string();
    }
    return std::string();
}

void remove_private_folder(const std::string& path)
{
    if (path.empty())
        return;
    const std::wstring folder = windows_path(path);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // Checked before remove_tree: RemoveDirectoryW on a directory link removes the link and leaves
    // its target alone.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        RemoveDirectoryW(folder.c_str());
    else
        remove_tree(folder);
}
