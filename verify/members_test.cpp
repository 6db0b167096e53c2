// One test over many archives: each member's findings and progress folded into one report.
#include "verify/members_test.h"

finding unopened_finding(const archive_failure& failure)
{
    return {failure.relative_path, "the archive could not be opened: " + failure.message,
            severity::damage};
}

test_report test_members(const MergedArchive& archive, const test_options& options)
{
    // Members not reached yet count with their record counts, so the total holds still enough.
    std::vector<std::uint64_t> expected;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < archive.member_count(); ++i) {
        expected.push_back(archive.member(i).archive->info().files);
        total += expected.back();
    }

    test_report all;
    // Known before anything is read: a test that skipped an archive has not found it sound.
    for (const archive_failure& failure : archive.unopened()) {
        all.findings.push_back(unopened_finding(failure));
        if (options.found)
            options.found(all.findings.back());
    }
    test_progress before; // the members done
    for (std::size_t i = 0; i < archive.member_count(); ++i) {
        if (options.cancel && options.cancel->load()) {
            all.stopped = true;
            break;
        }
        const member_archive& member = archive.member(i);
        test_options one = options;
        one.found = [&](const finding& f) {
            finding named = f;
            named.path = f.path.empty() ? member.relative_path : member.relative_path + ": " + f.path;
            all.findings.push_back(named);
            if (options.found)
                options.found(named);
        };
        one.progress = [&](const test_progress& p) {
            if (!options.progress)
                return;
            test_progress sum = p;
            sum.files_done += before.files_done;
            sum.bytes_done += before.bytes_done;
            sum.bytes_total += before.bytes_total;
            sum.files_total = total - expected[i] + p.files_total;
            options.progress(sum);
        };
        const test_report report = test_archive(*member.archive, nullptr, std::string(), one);
        total = total - expected[i] + report.files;
        expected[i] = report.files;
        before.files_done += report.files;
        before.bytes_done += report.bytes;
        before.bytes_total += report.bytes;
        all.files += report.files;
        all.bytes += report.bytes;
        if (report.stopped) {
            all.stopped = true;
            break;
        }
    }
    return all;
}
