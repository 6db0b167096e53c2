// The Windows writing layer of extraction against a real file system (under Wine or Windows):
// directories made below a destination, links refused, files replaced whole, files told apart
// by identity, long paths, names kept as given, binary bytes, unnamed files and the cleanup at
// Ctrl+Break. A plain program (no test library is built for Windows yet): it prints each
// failed check and exits non-zero when there was one.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <io.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "extract/descriptor_write.h"
#include "extract/disk_output.h"
#include "extract/native_path.h"
#include "extract/output_directory.h"
#include "extract/relative_names.h"
#include "extract/signal_cleanup.h"
#include "extract/staged_file.h"
#include "extract/unnamed_file.h"
#include "io/memory_file.h"

namespace {

int failures = 0;

void check(bool ok, const char* what, int line)
{
    if (!ok) {
        std::printf("FAILED line %d: %s\n", line, what);
        ++failures;
    }
}
#define CHECK(condition) check((condition), #condition, __LINE__)

// The message `run` throws, or "" when it throws nothing.
std::string thrown(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

std::wstring wide(const std::string& utf8)
{
    std::wstring text;
    wide_from_utf8(utf8, text);
    return text;
}

std::vector<std::string> scratches;

// A fresh directory under the system's temporary one, UTF-8, without a trailing separator;
// removed at the end.
std::string scratch(const std::string& name)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    std::string path(static_cast<std::size_t>(::WideCharToMultiByte(
                         CP_UTF8, 0, temp, static_cast<int>(length), nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, temp, static_cast<int>(length), path.data(),
                          static_cast<int>(path.size()), nullptr, nullptr);
    path += "tarnwick-test-" + name + "-" + std::to_string(::GetCurrentProcessId());
    // Process numbers come round again: a name left by an earlier run is not reused.
    for (int n = 0; n < 1000; ++n) {
        const std::string fresh = path + "." + std::to_string(n);
        if (::CreateDirectoryW(windows_path(fresh).c_str(), nullptr)) {
            scratches.push_back(fresh);
            return fresh;
        }
    }
    throw std::runtime_error("no scratch directory for " + name);
}

// `path` and what is in it; links are removed, never entered.
void remove_tree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring inner = path + L"\\" + name;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW(inner.c_str());
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                ::RemoveDirectoryW(inner.c_str());
            else
                remove_tree(inner);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(path.c_str());
}

bool exists(const std::string& path)
{
    return ::GetFileAttributesW(windows_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD attributes(const std::string& path)
{
    return ::GetFileAttributesW(windows_path(path).c_str());
}

std::string read_file(const std::string& path)
{
    const HANDLE file = ::CreateFileW(windows_path(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

void write_file(const std::string& path, const std::string& bytes)
{
    const HANDLE file = ::CreateFileW(windows_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// The names in `directory`, as UTF-16, "." and ".." left out.
std::vector<std::wstring> names_in(const std::string& directory)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((windows_path(directory) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
            names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool write_bytes(int fd, const std::string& bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    return write_some(fd, at, bytes.size()) == static_cast<std::ptrdiff_t>(bytes.size());
}

// A junction `link` to the directory `target`, as mklink /J makes one; false where the file
// system cannot hold one.
bool make_junction(const std::string& link, const std::string& target)
{
    if (!::CreateDirectoryW(windows_path(link).c_str(), nullptr))
        return false;
    const HANDLE directory = ::CreateFileW(
        windows_path(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (directory == INVALID_HANDLE_VALUE)
        return false;
    // The mount point's data: the substitute name ("\??\C:\...") and an empty print name.
    std::wstring substitute = windows_path(target);
    substitute.replace(0, 4, L"\\??\\");
    const auto substitute_bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    std::vector<unsigned char> data(8 + 8 + substitute_bytes + 2 * sizeof(wchar_t));
    const auto put16 = [&](std::size_t at, WORD value) { std::memcpy(&data[at], &value, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&data[0], &tag, 4);
    put16(4, static_cast<WORD>(data.size() - 8));
    put16(8, 0);                                            // substitute name offset
    put16(10, substitute_bytes);                            // substitute name length
    put16(12, static_cast<WORD>(substitute_bytes + 2));     // print name offset
    put16(14, 0);                                           // print name length
    std::memcpy(&data[16], substitute.data(), substitute_bytes);
    DWORD returned = 0;
    const bool made = ::DeviceIoControl(directory, FSCTL_SET_REPARSE_POINT, data.data(),
                                        static_cast<DWORD>(data.size()), nullptr, 0, &returned,
                                        nullptr);
    ::CloseHandle(directory);
    return made;
}

void test_paths()
{
    struct root_case {
        const char* path;
        std::size_t root;
    };
    for (const root_case& c : {root_case{"C:\\a\\b", 3}, root_case{"C:/a", 3}, root_case{"C:a", 2},
                               root_case{"\\a", 1}, root_case{"a\\b", 0}, root_case{"", 0},
                               root_case{"\\\\server\\share\\a", 15},
                               root_case{"//server/share", 14}, root_case{"\\\\?\\C:\\a", 7},
                               root_case{"\\\\?\\UNC\\server\\share\\a", 21}}) {
        if (path_root_length(c.path) != c.root)
            std::printf("  root of \"%s\": %zu\n", c.path, path_root_length(c.path));
        CHECK(path_root_length(c.path) == c.root);
    }
    CHECK(is_path_separator('\\') && is_path_separator('/') && !is_path_separator(':'));

    const std::string s = scratch("paths");
    // Either separator walks up, the drive's root is never a directory to make.
    CHECK((missing_directories(s + "\\a/b\\") ==
           std::vector<std::string>{s + "\\a", s + "\\a/b"}));
    CHECK(missing_directories("Q:\\") == std::vector<std::string>{"Q:"});
    const std::string top = s.substr(0, 3);
    CHECK(missing_directories(top + "no-such-dir-xyz\\x") ==
          (std::vector<std::string>{top + "no-such-dir-xyz", top + "no-such-dir-xyz\\x"}));
    make_directory(s + "\\made");
    CHECK(directory_exists(s + "\\made") && directory_exists(s + "/made/"));
    CHECK(thrown([&] { make_directory(s + "\\none\\x"); }) ==
          "Could not create directory " + s + "\\none\\x: " + std::strerror(ENOENT));
    CHECK(!thrown([&] { make_directory(""); }).empty());
}

void test_directories()
{
    const std::string s = scratch("dirs");
    CHECK(!output_directory::open(""));
    write_file(s + "\\file", "x");
    CHECK(!output_directory::open(s + "\\file"));

    const output_directory root = output_directory::open(s);
    CHECK(bool(root) && root.path() == s + "/");
    CHECK(output_directory::open(s + "\\").path() == s + "\\");
    const output_directory a = root.make_below("a");
    const output_directory ab = root.make_below("a/b");
    CHECK(bool(a) && bool(ab) && ab.path() == s + "/a/b/");
    CHECK(directory_exists(s + "\\a\\b"));
    // Made again: the existing one is opened.
    CHECK(bool(root.make_below("a/b")));
    CHECK(thrown([&] { root.make_below("missing/x"); }) ==
          "Could not create directory " + s + "/missing/x/");
    CHECK(thrown([&] { root.make_below("file"); }) == "Could not create directory " + s + "/file/");
    CHECK(!exists(s + "\\missing"));

    CHECK(bool(output_directory::open_below(s, "a/b/")));
    CHECK(!output_directory::open_below(s, "a/none"));
    CHECK(root.status("a", false).kind == entry_kind::directory);
    CHECK(root.status("file", false).kind == entry_kind::regular);
    CHECK(root.status("none", true).kind == entry_kind::missing);
}

void test_links()
{
    const std::string s = scratch("links");
    const std::string outside = scratch("outside");
    const output_directory root = output_directory::open(s);
    root.make_below("real");

    bool junction = make_junction(s + "\\j", outside);
    bool symlink = ::CreateSymbolicLinkW(wide(s + "\\l").c_str(), wide(outside).c_str(),
                                         SYMBOLIC_LINK_FLAG_DIRECTORY |
                                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    // Only what the file system shows as a reparse point is a link to refuse.
    junction = junction && (attributes(s + "\\j") & FILE_ATTRIBUTE_REPARSE_POINT);
    symlink = symlink && attributes(s + "\\l") != INVALID_FILE_ATTRIBUTES &&
              (attributes(s + "\\l") & FILE_ATTRIBUTE_REPARSE_POINT);
    std::printf("  junctions %s, directory symbolic links %s on this system\n",
                junction ? "made" : "NOT made", symlink ? "made" : "NOT made");
    for (const char* link : {"j", "l"}) {
        if ((link[0] == 'j' && !junction) || (link[0] == 'l' && !symlink))
            continue;
        const std::string message = "Could not write below " + s + "/" + link + ": it is a symbolic link";
        CHECK(thrown([&] { root.make_below(link); }) == message);
        CHECK(thrown([&] { root.make_below(std::string(link) + "/x"); }) == message);
        CHECK(thrown([&] { root.make_below(std::string(link) + "/x/y"); }) == message);
        CHECK(!output_directory::open_below(s, std::string(link) + "/"));
        CHECK(output_directory::create_unnamed_below(s, link) < 0);
        CHECK(root.status(link, false).kind == entry_kind::symbolic_link);
        CHECK(root.status(link, true).kind == entry_kind::directory);
        CHECK(names_in(outside).empty());
    }
    // A path to the destination through a link is the user's choice.
    if (junction)
        CHECK(bool(output_directory::open(s + "\\j")));
}

void test_staging()
{
    const std::string s = scratch("staging");
    const output_directory root = output_directory::open(s);
    write_file(s + "\\old", "old content");
    {
        staged_file file(root, "old", s + "/old", {});
        CHECK(write_bytes(file.descriptor(), "new"));
        // The destination stays as it was until the rename.
        CHECK(read_file(s + "\\old") == "old content");
        CHECK(names_in(s).size() == 2);
        file.commit();
    }
    CHECK(read_file(s + "\\old") == "new");
    CHECK(names_in(s).size() == 1);
    CHECK((attributes(s + "\\old") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)) == 0);
    {
        staged_file file(root, "dropped", s + "/dropped", {});
        CHECK(write_bytes(file.descriptor(), "x"));
    }
    CHECK(names_in(s).size() == 1);

    // Binary: no byte is turned into another, nor does one end the file.
    const std::string bytes("\x0A\x1A\x0D\x00\xFF\x0D\x0A", 7);
    {
        staged_file file(root, "binary", s + "/binary", {});
        CHECK(write_bytes(file.descriptor(), bytes));
        file.commit();
    }
    CHECK(read_file(s + "\\binary") == bytes);

    // Two names of one file are one identity; the archive is never written over.
    CHECK(::CreateHardLinkW(windows_path(s + "\\second").c_str(), windows_path(s + "\\old").c_str(),
                            nullptr) != 0);
    const entry_status first = root.status("old", true);
    const entry_status second = root.status("second", false);
    CHECK(first.identity && second.identity && *first.identity == *second.identity);
    CHECK(first.identity && root.status("binary", true).identity != first.identity);
    CHECK(first.identity && first.identity->inode != 0);
    CHECK(thrown([&] { staged_file(root, "second", s + "/second", {*first.identity}); }) ==
          "Could not write " + s + "/second: it is the archive being read");
    CHECK(read_file(s + "\\old") == "new");
    CHECK(thrown([&] { staged_file(root, "", s + "/", {}); }) ==
          "Could not open " + s + "/ for writing");
    root.make_below("dir");
    CHECK(thrown([&] { staged_file(root, "dir", s + "/dir", {}); }) ==
          "Could not open " + s + "/dir for writing");
}

void test_names_and_long_paths()
{
    const std::string s = scratch("names");
    const output_directory root = output_directory::open(s);
    // Kept as given: no trailing dot or space stripped, any script.
    for (const std::string name : {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80.bin", "dot.", "space "}) {
        staged_file file(root, name, s + "/" + name, {});
        CHECK(write_bytes(file.descriptor(), name));
        file.commit();
    }
    const std::vector<std::wstring> names = names_in(s);
    for (const std::wstring& name : {std::wstring(L"\u00FC\u20AC\U0001F600.bin"), std::wstring(L"dot."),
                                    std::wstring(L"space ")})
        CHECK(std::find(names.begin(), names.end(), name) != names.end());
    // No name may reach another directory or a stream of a file: refused when checked or when
    // renamed into place, with nothing left behind.
    root.make_below("a");
    write_file(s + "\\f", "f");
    const std::size_t before = names_in(s).size();
    for (const std::string name : {"a\\b", "a/b", "..", ".", "f:stream"}) {
        CHECK(!thrown([&] {
                   staged_file file(root, name, s + "/" + name, {});
                   write_bytes(file.descriptor(), "x");
                   file.commit();
               }).empty());
    }
    CHECK(names_in(s).size() == before && names_in(s + "\\a").empty());
    CHECK(read_file(s + "\\f") == "f");

    // Beyond 260 characters, made one directory at a time and written.
    std::string relative;
    for (int level = 0; level < 8; ++level) {
        relative += (level ? "/" : "") + std::string(60, static_cast<char>('a' + level));
        root.make_below(relative);
    }
    const output_directory deep = root.make_below(relative);
    CHECK(bool(deep) && (s + "/" + relative).size() > 400);
    {
        staged_file file(deep, "deep.bin", deep.path() + "deep.bin", {});
        CHECK(write_bytes(file.descriptor(), "deep"));
        file.commit();
    }
    CHECK(read_file(deep.path() + "deep.bin") == "deep");
    CHECK(directory_exists(s + "/" + relative));
    make_directory(s + "/" + relative + "/made");
    CHECK(bool(output_directory::open(s + "/" + relative + "/made")));
    CHECK(bool(output_directory::open_below(s, relative)));
}

void test_unnamed()
{
    const std::string s = scratch("unnamed");
    const output_directory root = output_directory::open(s);
    const std::shared_ptr<File> content = make_memory_file({'a', '\n', 'b'});
    {
        const unnamed_file dropped = unnamed_file::write_in(root, *content);
        CHECK(bool(dropped) && dropped.size() == 3);
    }
    CHECK(names_in(s).empty());

    unnamed_file named = unnamed_file::write_in(s, "", *content);
    CHECK(bool(named));
    CHECK(root.link_unnamed(named.descriptor(), "named"));
    write_file(s + "\\taken", "taken");
    unnamed_file refused = unnamed_file::write_in(root, *content);
    errno = 0;
    CHECK(!root.link_unnamed(refused.descriptor(), "taken") && errno == EEXIST);
    named = unnamed_file();
    refused = unnamed_file();
    CHECK(read_file(s + "\\named") == "a\nb");
    CHECK(read_file(s + "\\taken") == "taken");
    CHECK(names_in(s).size() == 2);
    CHECK((attributes(s + "\\named") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)) == 0);

    // Adopted as the writer does: linked in place where the name is free, else beside it.
    write_file(s + "\\replaced", "old");
    for (const char* name : {"fresh", "replaced"}) {
        unnamed_file written = unnamed_file::write_in(root, *content);
        staged_file file(root, name, s + "/" + name, {}, false);
        CHECK(file.adopt(written));
        file.commit();
        CHECK(read_file(s + "\\" + name) == "a\nb");
    }
    CHECK(names_in(s).size() == 4);
}

// What the child reports when this system would not send it the event (Wine 8 without a
// console of its own).
constexpr int not_delivered = 4;

// The child's part: a temporary staged and a folder noted, then Ctrl+Break to its own group.
int staged_then_interrupted(const std::string& s)
{
    install_signal_cleanup();
    const output_directory root = output_directory::open(s);
    root.make_below("folder");
    root.make_below("folder/inner");
    remove_folder_at_signal(s + "\\folder");
    staged_file file(root, "pending", s + "/pending", {});
    write_bytes(file.descriptor(), "half");
    std::printf("  child staged %zu names\n", names_in(s).size());
    std::fflush(stdout);
    // A program started without a console (under Wine from a pipe) gets one to be sent to.
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) &&
        (!::AllocConsole() || !::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)))
        return not_delivered;
    ::Sleep(10000);
    return 3; // sent, yet not ended by the handler
}

void test_interrupt(const char* self)
{
    const std::string s = scratch("interrupt");
    std::wstring command = L"\"" + wide(self) + L"\" --interrupted \"" + wide(s) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    CHECK(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                           CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &child) != 0);
    ::WaitForSingleObject(child.hProcess, 30000);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    std::printf("  child ended with 0x%lX\n", static_cast<unsigned long>(status));
    if (status == not_delivered) {
        std::printf("  SKIPPED: this system sends no console events here\n");
        return;
    }
    CHECK(status == STATUS_CONTROL_C_EXIT);
    CHECK(names_in(s).empty());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--interrupted") == 0)
        return staged_then_interrupted(argv[2]);
    const std::pair<const char*, void (*)()> tests[] = {
        {"paths", test_paths},       {"directories", test_directories},
        {"links", test_links},       {"staging", test_staging},
        {"names and long paths", test_names_and_long_paths},
        {"unnamed files", test_unnamed}};
    for (const auto& [name, test] : tests) {
        std::printf("%s\n", name);
        try {
            test();
        } catch (const std::exception& error) {
            std::printf("FAILED: %s threw %s\n", name, error.what());
            ++failures;
        }
    }
    std::printf("interrupt\n");
    test_interrupt(argv[0]);
    for (const std::string& path : scratches)
        remove_tree(windows_path(path));
    std::printf(failures ? "%d FAILED\n" : "all passed\n", failures);
    return failures ? 1 : 0;
}
