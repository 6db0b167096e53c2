// Windows paths of the window program: the archive named on its command line made absolute, and
// the private folder for opened files made, kept apart from others and removed. Runs under Wine.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "app/launch_path.h"
#include "app/private_folder.h"
#include "io/windows_path.h"

namespace {

TEST(WindowsLaunchPath, AbsoluteByWindowsRules)
{
    struct Case {
        const char* given;
        const char* absolute;
    };
    const Case cases[] = {
        {"C:\\games\\a.sga", "C:\\games\\a.sga"},
        {"C:/games/a.sga", "C:\\games\\a.sga"},
        {"a.sga", "D:\\work\\a.sga"},
        {"sub/./a.sga", "D:\\work\\sub\\a.sga"},
        {"..\\a.sga", "D:\\a.sga"},
        // A file URI's path names the drive after a slash.
        {"/C:/games/a.sga", "C:\\games\\a.sga"},
        {"\\\\server\\share\\a.sga", "\\\\server\\share\\a.sga"},
        // UTF-8 throughout, whatever the code page.
        {"Spiele \xE2\x82\xAC\\\xE6\x97\xA5\xE6\x9C\xAC.sga",
         "D:\\work\\Spiele \xE2\x82\xAC\\\xE6\x97\xA5\xE6\x9C\xAC.sga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(absolute_launch_path(c.given, "D:\\work"), c.absolute) << c.given;
    EXPECT_EQ(absolute_launch_path("a.sga", ""), "a.sga");
}

bool exists(const std::string& utf8)
{
    return GetFileAttributesW(windows_path(utf8).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void write_file(const std::string& utf8)
{
    const HANDLE file = CreateFileW(windows_path(utf8).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << utf8;
    DWORD written = 0;
    WriteFile(file, "bytes", 5, &written, nullptr);
    CloseHandle(file);
}

TEST(WindowsPrivateFolder, MadeFreshAndRemovedWhole)
{
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::string parent = make_private_folder(utf8_from_wide(temp), "tarnwick-test-");
    ASSERT_FALSE(parent.empty());

    // Every folder is new, under a name of its own.
    const std::string one = make_private_folder(parent, "open-");
    const std::string two = make_private_folder(parent, "open-");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_NE(one, two);
    EXPECT_EQ(one.rfind(parent + "\\open-", 0), 0u) << one;

    // Names outside ASCII, a read-only file, a deep tree past 260 characters: all go.
    const std::string named = one + "\\Spiele \xE2\x82\xAC";
    ASSERT_TRUE(CreateDirectoryW(windows_path(named).c_str(), nullptr));
    write_file(named + "\\\xE6\x97\xA5\xE6\x9C\xAC.txt");
    const std::wstring locked = windows_path(named + "\\locked.txt");
    write_file(named + "\\locked.txt");
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string deep = two;
    for (int level = 0; level < 12; ++level) {
        deep += "\\" + std::string(30, static_cast<char>('a' + level));
        ASSERT_TRUE(CreateDirectoryW(windows_path(deep).c_str(), nullptr)) << deep.size();
    }
    ASSERT_GT(deep.size(), 300u);
    write_file(deep + "\\file.bin");

    // A folder that cannot be made says so with an empty path.
    EXPECT_EQ(make_private_folder(parent + "\\missing\\deeper", "open-"), "");

    remove_private_folder(parent);
    EXPECT_FALSE(exists(parent));
    EXPECT_FALSE(exists(deep));
    // Removing what is gone is quietly nothing.
    remove_private_folder(parent);
}

} // namespace
