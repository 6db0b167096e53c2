// The names Open refuses on Windows: programs and the like by extension, whatever the case,
// trailing dots and spaces, or alternate stream syntax around them.
#include "app/open_refusal.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenRefusal, NamesWindowsWouldRun)
{
    struct Case {
        const char* name;
        bool runs;
    };
    const Case cases[] = {
        // Programs, scripts, installers, shortcuts, system changes.
        {"setup.exe", true},
        {"run.com", true},
        {"build.bat", true},
        {"build.cmd", true},
        {"saver.scr", true},
        {"old.pif", true},
        {"package.msi", true},
        {"patch.msp", true},
        {"desktop.lnk", true},
        {"tool.ps1", true},
        {"macro.vbs", true},
        {"macro.vbe", true},
        {"script.js", true},
        {"script.jse", true},
        {"job.wsf", true},
        {"job.wsh", true},
        {"page.hta", true},
        {"panel.cpl", true},
        {"settings.reg", true},
        {"app.jar", true},
        {"console.msc", true},
        {"explorer.scf", true},
        {"site.url", true},
        {"deploy.application", true},
        {"widget.gadget", true},
        {"driver.inf", true},
        // Case is ASCII case.
        {"SETUP.EXE", true},
        {"Setup.Exe", true},
        // What Windows drops from the end of a name does not hide the extension.
        {"setup.exe.", true},
        {"setup.exe ", true},
        {"setup.exe. . ..", true},
        // Alternate streams: the file, the stream and the whole are all judged.
        {"readme.txt:payload.exe", true},
        {"setup.exe::$DATA", true},
        {"setup.exe:zone", true},
        {"notes.txt:info.txt:$DATA", false},
        // Only the last path component is a name.
        {"dir.exe/readme.txt", false},
        {"dir\\setup.exe", true},
        // Documents and data open in their viewers.
        {"readme.txt", false},
        {"texture.dds", false},
        {"picture.png", false},
        {"archive.sga", false},
        {"no extension", false},
        {"", false},
        {".", false},
        {"exe", false},
        {"setup.exe.txt", false},
        {"setup.exe_", false},
        {"setup.exes", false},
        // A name that is all extension is still that type to the shell.
        {".exe", true},
        // Non-ASCII letters are not folded: no other name reaches the shell as ".exe".
        {"setup.\xC3\x89XE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows_would_run(c.name), c.runs) << '"' << c.name << '"';
}

} // namespace
