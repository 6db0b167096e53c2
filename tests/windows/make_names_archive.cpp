// Writes the archive of the Windows name checks: names in several scripts that every system can
// hold, and names that Windows cannot (devices, reserved characters, trailing dots and spaces,
// two spellings of one folder). Usage: tarnwick_make_names_archive PATH
#include <cstdio>
#include <exception>
#include <string>

#include "testsupport/sga_writer.h"

namespace {

sga_test::FileSpec file(const std::string& name)
{
    sga_test::FileSpec f;
    f.name = name;
    f.content = sga_test::to_bytes("content of " + name + "\n");
    f.storage = sga_test::Storage::zlib;
    return f;
}

sga_test::ArchiveSpec names_spec()
{
    sga_test::DirSpec readable{.name = "readable"};
    readable.files = {file("\xC3\x9C" "bersicht.txt"), file("\xE5\x90\x8D\xE5\x89\x8D.txt"),
                      file("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.dds"),
                      file("emoji-\xF0\x9F\x98\x80.txt")};
    sga_test::DirSpec unsafe{.name = "unsafe"};
    unsafe.files = {file("CON"),    file("nul.txt"), file("a:b.txt"), file("what?.txt"),
                    file("trail."), file("space "),  file("Same.txt"), file("same.txt")};
    sga_test::DirSpec upper{.name = "Folder"};
    upper.files = {file("one.txt")};
    sga_test::DirSpec lower{.name = "folder"};
    lower.files = {file("two.txt")};
    unsafe.dirs = {upper, lower};
    sga_test::DirSpec root;
    root.dirs = {readable, unsafe};
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points.push_back({"Names", root});
    return recipe;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tarnwick_make_names_archive PATH\n", stderr);
        return 2;
    }
    try {
        sga_test::write_file(argv[1], sga_test::build_archive(names_spec()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick_make_names_archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
