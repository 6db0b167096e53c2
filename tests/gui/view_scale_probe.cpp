// Measures how long the window takes to show very large directories: a file list of many rows,
// and a tree directory with many sub-directories. A developer tool, not a test:
//   xvfb-run -a tarnwick_view_scale [rows...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/stopwatch.h>

#include "app/tarnwick_frame.h"
#include "archive/open_archive.h"
#include "io/memory_file.h"
#include "testsupport/sga_writer.h"

namespace {

// Times a real frame showing generated archives. For each size, one archive with that many files
// is shown and sorted by name, then one with that many sub-directories is shown in the tree.
// Archives are built before the stopwatch starts, and drain() runs inside the timed span so that
// painting and idle work are counted.
class ProbeApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void drain(wxWindow* window)
{
    // Update() paints at once what is already invalid. The rounds after it handle events and idle
    // work, which may themselves queue more.
    window->Update();
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

std::shared_ptr<Archive> archive_with(unsigned files, unsigned dirs)
{
    sga_test::DirSpec root;
    root.files.resize(files);
    for (unsigned i = 0; i < files; ++i) {
        // Multiplying by 7919 scatters the names so that sorting has work to do: with 10000 files
        // the first are file0, file7919 and file5838. Names stay distinct as long as the count is
        // no multiple of that prime.
        root.files[i].name = "file" + std::to_string((i * 7919u) % files) + ".dat";
        root.files[i].modification_time = 1700000000u + i;
    }
    root.dirs.resize(dirs);
    for (unsigned i = 0; i < dirs; ++i)
        root.dirs[i].name = "dir" + std::to_string(i);
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points.push_back({"big", root});
    return open_archive(make_memory_file(sga_test::build_archive(recipe).bytes));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<unsigned> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty())
        sizes = {10000, 50000, 100000};

    wxApp::SetInstance(new ProbeApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    auto* frame = new TarnwickFrame();
    frame->Show(true);
    drain(frame);

    for (unsigned n : sizes) {
        const std::shared_ptr<Archive> files = archive_with(n, 0);
        wxStopWatch watch;
        frame->ShowArchive(files);
        drain(frame);
        const long shown = watch.Time();
        // Start() sets the watch back to zero, so sorting is timed apart from showing.
        watch.Start();
        frame->GetFileListModel()->SortByColumn(0, true);
        drain(frame);
        const long sorted = watch.Time();
        std::printf("file list, %u rows: shown in %ld ms, sorted by name in %ld ms\n", n, shown,
                    sorted);

        const std::shared_ptr<Archive> dirs = archive_with(0, n);
        watch.Start();
        frame->ShowArchive(dirs);
        drain(frame);
        std::printf("tree, %u sub-directories: shown expanded in %ld ms\n", n, watch.Time());
        // Puts out the finished figures before the next, possibly much slower, size begins.
        std::fflush(stdout);
    }

    frame->Destroy();
    // Idle processing deletes the destroyed frame while the toolkit is still running.
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
