// The settings file: values come back, bad ones fall back, damage is never fatal.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "gui_test_util.h"

using namespace gui_test;
using namespace std::string_literals;

namespace {

std::string fresh_path(const std::string& name)
{
    const std::string directory = temp_dir() + "/settings-" + name;
    std::filesystem::remove_all(directory);
    return directory + "/tarnwick.conf";
}

void write_text(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Settings, LiveInTheXdgConfigDirectory)
{
    EXPECT_EQ(Settings::DefaultPath(), wxString(config_home() + "/tarnwick/tarnwick.conf"));
}

TEST(Settings, ComeBackFromTheFileWithKeysOfOthersKept)
{
    const std::string path = fresh_path("round-trip");
    // Written by some other part of the program, or a later version.
    write_text(path, "[Preview]\nSash=321\n");
    {
        Settings settings(path);
        settings.Write("Window/Width", 1234);
        settings.Write("Window/Maximized", true);
        settings.Write("Folders/LastArchive", wxString(L"/home/u/$HOME \u00e9t\u00e9 \"q\""));
        settings.Write("FileList/Order", std::vector<int>{2, 0, 3, 1});
        ASSERT_TRUE(settings.Save());
    }
    const Settings settings(path);
    EXPECT_EQ(settings.ReadInt("Window/Width", 0, 0, 5000), 1234);
    EXPECT_TRUE(settings.ReadBool("Window/Maximized", false));
    EXPECT_EQ(settings.ReadString("Folders/LastArchive"),
              wxString(L"/home/u/$HOME \u00e9t\u00e9 \"q\""));
    EXPECT_EQ(settings.ReadIntList("FileList/Order", 4, 0, 3), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(settings.ReadInt("Preview/Sash", 0, 0, 5000), 321);
}

TEST(Settings, SaveMakesTheMissingDirectory)
{
    const std::string path = fresh_path("missing") + ".d/deeper/tarnwick.conf";
    Settings settings(path);
    settings.Write("Window/Sash", 7);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Settings(path).ReadInt("Window/Sash", 0, 0, 10), 7);
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(path).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(Settings, BadValuesGiveTheFallback)
{
    struct Case {
        std::string text;
        int width;
        std::vector<int> order;
        bool maximized;
    };
    const Case cases[] = {
        {"[Window]\nWidth=900\n[FileList]\nOrder=1,0\nMaximized=1\n", 900, {1, 0}, false},
        {"[Window]\nWidth= 900 \nMaximized=1\n", 900, {}, true},
        {"[Window]\nWidth=abc\nMaximized=yes\n", -1, {}, false},
        {"[Window]\nWidth=\nMaximized=2\n", -1, {}, false},
        {"[Window]\nWidth=99\n", -1, {}, false},
        {"[Window]\nWidth=99999999999999999999999\n", -1, {}, false},
        {"[Window]\nWidth=900.5\n", -1, {}, false},
        {"[FileList]\nOrder=1,0,\n", -1, {}, false},
        {"[FileList]\nOrder=1\n", -1, {}, false},
        {"[FileList]\nOrder=1,x\n", -1, {}, false},
        {"[FileList]\nOrder=1,2\n", -1, {}, false},
        // Damage: bytes that are no text, a group header never closed, lines without '='.
        {"\0\xff\xfe[Window\nWidth\n=900\n\x01\x02"s, -1, {}, false},
        // A broken line alone is skipped; the rest is read in the group it is in.
        {"[Window]\nWidth=900\n[Broken\nMaximized=1\n", 900, {}, true},
    };
    const std::string path = fresh_path("bad");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(path, c.text);
        const Settings settings(path);
        EXPECT_EQ(settings.ReadInt("Window/Width", -1, 100, 5000), c.width);
        EXPECT_EQ(settings.ReadIntList("FileList/Order", 2, 0, 1), c.order);
        EXPECT_EQ(settings.ReadBool("Window/Maximized", false), c.maximized);
    }
}

TEST(Settings, WhatCannotBeReadOrWrittenIsNeverFatal)
{
    // A directory where the file should be: nothing to read, and saving fails without harm.
    const std::string path = fresh_path("directory");
    std::filesystem::create_directories(path);
    Settings settings(path);
    EXPECT_EQ(settings.ReadInt("Window/Width", 800, 100, 5000), 800);
    settings.Write("Window/Width", 900);
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(std::filesystem::is_directory(path));

    // A file far larger than the program ever writes is no settings file of ours: ignored
    // whole, however sound its first lines, while one just under the limit is read.
    for (const bool oversized : {false, true}) {
        const std::string huge = fresh_path(oversized ? "huge" : "large");
        const std::string head = "[Window]\nWidth=1234\n#";
        const std::size_t limit = 1u << 20;
        write_text(huge, head + std::string(limit - head.size() - 1 + (oversized ? 1 : 0), 'x') +
                             "\n");
        ASSERT_EQ(std::filesystem::file_size(huge), limit + (oversized ? 1 : 0));
        EXPECT_EQ(Settings(huge).ReadInt("Window/Width", 800, 100, 5000),
                  oversized ? 800 : 1234)
            << std::filesystem::file_size(huge);
    }

    // Without a path the settings live in memory only.
    Settings memory;
    memory.Write("Window/Width", 900);
    EXPECT_EQ(memory.ReadInt("Window/Width", 800, 100, 5000), 900);
    EXPECT_TRUE(memory.Save());
}

} // namespace
