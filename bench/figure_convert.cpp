// Figure 13: tarnwick-cli convert over a folder of archives of textures, with a job per core,
// against the machine's ceiling measured in the same rounds: as many one-job conversions at
// once, each of one archive, as there are cores. Every archive holds the same number of BC7
// textures of varied blocks under a path of its own, so that the folder's run converts them all.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "figures.h"
#include "parallel/job_count.h"
#include "testsupport/sga_writer.h"
#include "testsupport/texture_writer.h"
#include "timing.h"

namespace {

// Times one convert run over a whole folder against the same work split by hand, with one
// single-job process per archive, all started together. There is one archive per core, so both
// sides convert the same textures and their times compare directly. Every conversion goes through
// convert_seconds, which clears the output folder and returns the time of the child process. The
// medians over the rounds give the printed share.
constexpr unsigned textures_per_archive = 48;
constexpr std::uint32_t side = 256;

chunk_test::byte_buffer varied_texture(std::uint32_t seed)
{
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = side;
    // Goes through the sides 256, 128 and so on down to 1, nine levels in all. Halving 1 gives 0,
    // which ends the loop.
    for (std::uint32_t level_side = side; level_side >= 1; level_side /= 2) {
        // Rounds up to whole blocks of 4 x 4 texels at 16 bytes each: side 256 gives 64 * 64 =
        // 4096 blocks or 65,536 bytes, while sides 2 and 1 still take one full block.
        const std::size_t blocks = std::size_t{(level_side + 3) / 4} * ((level_side + 3) / 4);
        chunk_test::byte_buffer texels(blocks * 16);
        for (unsigned char& byte : texels) {
            // Unsigned arithmetic wraps, as this generator needs. The seed runs on from level to
            // level, and the top byte is used because the low bits of such a sequence repeat
            // quickly.
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(seed >> 24);
        }
        spec.levels.push_back(std::move(texels));
    }
    return chunk_test::make_rrtex(spec);
}

void write_texture_archive(const std::string& path, unsigned index)
{
    sga_test::DirSpec textures{.name = "set" + std::to_string(index)};
    for (unsigned t = 0; t < textures_per_archive; ++t) {
        // Seeds stay distinct while an archive holds at most 1000 textures: archive 0 uses 0 to
        // 47, archive 1 uses 1000 to 1047.
        const chunk_test::byte_buffer file = varied_texture(index * 1000 + t);
        textures.files.push_back(sga_test::FileSpec{"t" + std::to_string(t) + ".rrtex",
                                                    sga_test::byte_buffer(file.begin(), file.end()),
                                                    sga_test::Storage::zlib});
    }
    sga_test::ArchiveSpec recipe;
    recipe.entry_points.push_back({"Main", sga_test::DirSpec{.dirs = {textures}}});
    sga_test::write_file(path, sga_test::build_archive(recipe));
}

double convert_seconds(const std::vector<std::string>& arguments, const std::string& output)
{
    // Results of an earlier round are cleared first, outside the time that run_child reports.
    std::filesystem::remove_all(output);
    std::vector<std::string> argv{TARNWICK_CLI_PATH, "convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"-o", output});
    return run_child(argv).seconds;
}

} // namespace

void figure_convert(const scratch_dir& scratch)
{
    const unsigned cores = default_job_count();
    const std::string folder = scratch / "textures";
    std::filesystem::create_directories(folder);
    for (unsigned i = 0; i < cores; ++i)
        write_texture_archive(folder + "/a" + std::to_string(i) + ".sga", i);

    const int rounds = 5;
    std::vector<double> all_jobs, one_alone, side_by_side;
    for (int r = 0; r < rounds; ++r) {
        all_jobs.push_back(convert_seconds({folder}, scratch / "converted"));
        // Printed for orientation only; the share below does not use it.
        one_alone.push_back(convert_seconds({"-j", "1", folder + "/a0.sga"}, scratch / "one"));
        std::vector<std::thread> runs;
        // Sized before the threads start and not resized after, so each thread can write its own
        // element without a lock.
        std::vector<std::string> failures(cores);
        const auto start = bench_clock::now();
        // `i` is captured by value because the loop changes it while the threads run.
        for (unsigned i = 0; i < cores; ++i)
            runs.emplace_back([&, i] {
                // An exception that left a thread's function would terminate the program, so its
                // text is kept and thrown again after the joins.
                try {
                    convert_seconds({"-j", "1", folder + "/a" + std::to_string(i) + ".sga"},
                                    scratch / ("each" + std::to_string(i)));
                } catch (const std::exception& e) {
                    failures[i] = e.what();
                }
            });
        for (std::thread& run : runs)
            run.join();
        side_by_side.push_back(seconds_since(start));
        for (const std::string& failure : failures)
            if (!failure.empty())
                throw std::runtime_error(failure);
    }
    for (unsigned i = 0; i < cores; ++i)
        std::filesystem::remove_all(scratch / ("each" + std::to_string(i)));
    std::filesystem::remove_all(scratch / "converted");
    std::filesystem::remove_all(scratch / "one");
    std::filesystem::remove_all(folder);

    const double all = median(all_jobs), alone = median(one_alone),
                 together = median(side_by_side);
    // 4.5 s together against 5.0 s for the folder run gives 0.9; a value above 1 means the folder
    // run was the faster.
    const double share = together / all;
    std::printf("13. convert of a folder of %u archives of %u BC7 textures of %u x %u to PNG\n",
                cores, textures_per_archive, side, side);
    std::printf("   all jobs (%u) over the folder %.2f s; one archive with one job %.2f s;\n"
                "   %u one-job conversions at once, one archive each, %.2f s (the ceiling)\n"
                "   share of the ceiling %.2f (goal >= 0.8: %s)\n",
                cores, all, alone, cores, together, share, verdict(share >= 0.8));
}
