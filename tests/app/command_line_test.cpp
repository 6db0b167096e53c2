// The window program's arguments: options, archive paths and file URIs, read without a display.
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using action = launch_request::action;

launch_request parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "tarnwick");
    return parse_command_line(static_cast<int>(args.size()), args.data(), "/home/u/work");
}

TEST(CommandLine, OptionsAndArchives)
{
    struct Case {
        std::vector<const char*> args;
        action what;
        const char* archive;
    };
    const Case cases[] = {
        {{}, action::run, ""},
        {{"--help"}, action::help, ""},
        {{"-h"}, action::help, ""},
        {{"a.sga", "--help"}, action::help, ""},
        {{"--version"}, action::version, ""},
        {{"/data/a.sga"}, action::run, "/data/a.sga"},
        {{"a.sga"}, action::run, "/home/u/work/a.sga"},
        {{"./sub/./a.sga"}, action::run, "/home/u/work/sub/a.sga"},
        // ".." is left to the file system, which alone knows where it leads past a link.
        {{"../x/a.sga"}, action::run, "/home/u/work/../x/a.sga"},
        {{"//data//a.sga"}, action::run, "/data/a.sga"},
        {{"--", "--help"}, action::run, "/home/u/work/--help"},
        {{"--", "-"}, action::run, "/home/u/work/-"},
        {{"-"}, action::run, "/home/u/work/-"},
        {{"--verbose"}, action::usage_error, ""},
        {{"-x", "a.sga"}, action::usage_error, ""},
        {{"a.sga", "b.sga"}, action::usage_error, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(arg) + " ";
        SCOPED_TRACE(shown);
        const launch_request request = parse(c.args);
        EXPECT_EQ(request.what, c.what);
        EXPECT_EQ(request.archive, c.archive);
        EXPECT_EQ(request.problem.empty(), c.what != action::usage_error);
    }
    EXPECT_EQ(parse({"--bogus"}).problem, "unknown option '--bogus'");
    EXPECT_EQ(parse({"a", "b"}).problem, "one archive at a time");
}

TEST(CommandLine, FileUrisAsFileManagersPassThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///home/u/a.sga", "/home/u/a.sga"},
        {"file://localhost/home/u/a.sga", "/home/u/a.sga"},
        {"FILE://LocalHost/a.sga", "/a.sga"},
        {"file:/home/u/a.sga", "/home/u/a.sga"},
        {"file:///home/u/My%20Games/%C3%A9t%C3%A9.sga", "/home/u/My Games/\xC3\xA9t\xC3\xA9.sga"},
        {"file:///a%2fb%2Bc", "file:///a%2fb%2Bc"},
        {"file:///%41%2B", "/A+"},
        // What names no local file is left as it is, for the window to say it cannot open it.
        {"file://otherhost/a.sga", "file://otherhost/a.sga"},
        {"file:///a%2Fb.sga", "file:///a%2Fb.sga"},
        {"file:///a%00.sga", "file:///a%00.sga"},
        {"file:///a%zz.sga", "file:///a%zz.sga"},
        {"file:///a%4", "file:///a%4"},
        {"file:relative.sga", "file:relative.sga"},
        {"file://", "file://"},
        {"/plain/path%20.sga", "/plain/path%20.sga"},
        {"http://host/a.sga", "http://host/a.sga"},
    };
    for (const auto& [argument, path] : cases)
        EXPECT_EQ(path_from_argument(argument), path) << argument;

    // A URI is taken as the path it names; one that names none is not made a relative path.
    EXPECT_EQ(parse({"file:///x/a%20b.sga"}).archive, "/x/a b.sga");
    EXPECT_EQ(parse({"file://otherhost/a.sga"}).archive, "file://otherhost/a.sga");
}

TEST(CommandLine, WithoutAWorkingDirectoryARelativePathStaysRelative)
{
    const char* args[] = {"tarnwick", "a.sga"};
    EXPECT_EQ(parse_command_line(2, args, "").archive, "a.sga");
}

} // namespace
