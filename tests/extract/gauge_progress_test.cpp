// The dialog's progress display follows the run: gauge range and value, status text, yields.
#include "extract/gauge_progress.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "extract/extract_directory.h"
#include "run_fixture.h"

namespace {

using namespace extract_test;

// Reads the real controls back at each yield, when the user would see them.
class Snapshots final : public extract_progress {
public:
    Snapshots(GaugeProgress& shown, wxGauge* gauge, wxStaticText* status)
        : m_shown(shown), m_gauge(gauge), m_status(status)
    {
    }

    std::vector<std::string> seen;

    // The three setters only forward; nothing is recorded until the next yield, so several updates
    // between two yields show up as one entry.
    void range(int total) override { m_shown.range(total); }
    void value(int done) override { m_shown.value(done); }
    void status(const std::wstring& text) override { m_shown.status(text); }
    void yield() override
    {
        // Forwarded first, so the controls are read after the display has handled the yield
        // itself.
        m_shown.yield();
        // One "range value label" string per yield. GetLabelText drops mnemonic markers, so "b &
        // c.txt" comes back whole only if its ampersand was set as a literal one.
        seen.push_back(std::to_string(m_gauge->GetRange()) + " " +
                       std::to_string(m_gauge->GetValue()) + " " +
                       std::string(m_status->GetLabelText().utf8_str()));
    }

private:
    GaugeProgress& m_shown;
    wxGauge* m_gauge;
    wxStaticText* m_status;
};

// Two files and a sub-directory with three: range 4 then 7, values 1 to 7, "<root>" first.
TEST(GaugeProgress, ShowsTheRunOfADirectoryWithASubDirectory)
{
    using sga_test::to_bytes;
    const sga_test::DirSpec root{
        .files = {{.name = "a.txt", .content = to_bytes("a")},
                  {.name = "b & c.txt", .content = to_bytes("b")}},
        .dirs = {{.name = "sub",
                  .files = {{.name = "c.txt", .content = to_bytes("c")},
                            {.name = "d.txt", .content = to_bytes("d")},
                            {.name = "e.txt", .content = to_bytes("e")}}}}};
    const auto archive =
        open_built(sga_test::build_archive({.entry_points = {{.name = "e", .root = root}}}));
    wxDialog window(nullptr, wxID_ANY, "progress");
    // The dialog owns and deletes both controls, so the raw pointers held by `shown` and
    // `progress` are good as long as `window` lives. The range of 1 is a placeholder: the first
    // expected entry already has 4.
    auto* gauge = new wxGauge(&window, wxID_ANY, 1);
    auto* status = new wxStaticText(&window, wxID_ANY, "Initialising extraction...");
    window.Show();
    GaugeProgress shown(&window, gauge, status);
    Snapshots progress(shown, gauge, status);
    scratch_dir out;

    extract_directory(*archive, child_directory(*archive, nullptr, "e"), out.path(), progress);

    // The root, its two files and "sub" make 4; the three files of "sub" raise the range to 7,
    // which has to happen before the yield that announces "sub" at value 4. Comparing whole
    // vectors also catches a missing, extra or reordered yield.
    EXPECT_EQ(progress.seen, (std::vector<std::string>{
                                 "4 1 <root>",
                                 "4 2 a.txt",
                                 "4 3 b & c.txt",
                                 "7 4 sub",
                                 "7 5 sub/c.txt",
                                 "7 6 sub/d.txt",
                                 "7 7 sub/e.txt",
                             }));
}

} // namespace
