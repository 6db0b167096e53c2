// Trees for the synthetic archives: names, sizes, times and contents, all from fixed seeds.
#include "archives.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>


using namespace sga_test;

namespace {

// The number is padded to at least six digits, so names of up to 999,999 sort by text as they do
// by number: numbered("d", 12, "") gives "d000012". A longer number widens the name instead of
// being cut.
std::string numbered(const char* prefix, std::uint64_t n, const char* suffix)
{
    // snprintf cuts the text at 63 characters, so prefix, digits and suffix together must stay
    // below that for names to remain distinct.
    char text[64];
    std::snprintf(text, sizeof text, "%s%06llu%s", prefix, static_cast<unsigned long long>(n),
                  suffix);
    return text;
}

// Modification times spread over some years, so that sorting by time has work to do.
std::uint32_t some_time(bench_random& random)
{
    // Both bounds fit in 32 bits, so the cast loses nothing. Each call takes one draw from the
    // caller's generator, so adding or removing a call changes every later size, seed and time of
    // that archive.
    return static_cast<std::uint32_t>(random.between(1100000000, 1700000000));
}

// Every benchmark archive has one entry point, "data".
BuiltArchive build_with_root(DirSpec root)
{
    ArchiveSpec archive;
    archive.version = bench_archive_version;
    archive.entry_points.push_back(EntryPointSpec{.name = "data", .root = std::move(root)});
    return build_archive(archive);
}

// For callers that need nothing from the built image afterwards. Those that read offsets or packed
// sizes back call build_with_root themselves and keep the result.
void write(const std::string& path, DirSpec root)
{
    write_file(path, build_with_root(std::move(root)));
}

// zlib-wrapped at zlib's default level, as archiving tools commonly pack. The writer's own
// encoding uses the best level, which on structured records is slower by an order of magnitude
// and would dominate the benchmark's run time.
FileSpec zlib_file(std::string name, const byte_buffer& content, std::uint32_t time,
                   int level = Z_DEFAULT_COMPRESSION)
{
    // length goes in as the capacity of packed and comes back as the number of bytes written.
    // compressBound gives the worst case, so even content that does not shrink fits.
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    byte_buffer packed(length);
    if (compress2(packed.data(), &length, content.data(), static_cast<uLong>(content.size()),
                  level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    // Cuts off the unused tail; without this the entry's packed bytes would include the zeros left
    // over from the worst-case buffer.
    packed.resize(length);
    // size is the unpacked length, which can no longer be told from packed. It is a 32-bit field,
    // so content must stay below 4 GiB.
    return FileSpec{.name = std::move(name),
                    .modification_time = time,
                    .size = static_cast<std::uint32_t>(content.size()),
                    .packed = std::move(packed)};
}

// Reads a little-endian number out of the built image, whatever the host's byte order: the bytes
// 10 27 00 00 give 0x2710, which is 10,000. at() throws std::out_of_range when the position runs
// past the image.
std::uint32_t field_u32(const BuiltArchive& built, std::uint64_t at)
{
    // Each byte is widened to 32 bits unsigned before its shift; a plain byte would be promoted to
    // signed int, where a top byte of 0x80 or more does not fit after the shift by 24.
    return std::uint32_t{built.bytes.at(at)} | std::uint32_t{built.bytes.at(at + 1)} << 8 |
           std::uint32_t{built.bytes.at(at + 2)} << 16 | std::uint32_t{built.bytes.at(at + 3)} << 24;
}

} // namespace

void write_listing_archive(const std::string& path, std::uint32_t total_files)
{
    // Each writer starts its own generator from its own fixed seed, so the values of one archive
    // do not depend on which others were built before it.
    bench_random random(1);
    DirSpec root;
    for (std::uint32_t i = 0; i < 10 && i < total_files; ++i)
        root.files.push_back(FileSpec{.name = numbered("readme_", i, ".txt"),
                                      .content = to_bytes("some text"),
                                      .modification_time = some_time(random)});
    DirSpec data{.name = "data"};
    // Counting goes on from the ten root files, so the names run on from "f000010". With 2,510
    // files in total, the directories d000000 to d000002 get 1,000, 1,000 and 500. With ten or
    // fewer the loop does not run and "data" stays empty.
    for (std::uint32_t placed = 10; placed < total_files;) {
        DirSpec dir{.name = numbered("d", data.dirs.size(), "")};
        for (std::uint32_t i = 0; i < 1000 && placed < total_files; ++i, ++placed)
            dir.files.push_back(FileSpec{.name = numbered("f", placed, ".dat"),
                                         .modification_time = some_time(random)});
        // The directory's name came from data.dirs.size() before this push, which keeps the
        // numbering free of gaps.
        data.dirs.push_back(std::move(dir));
    }
    // "data" is added even when it is empty, so the root has its sub-directory at every total.
    root.dirs.push_back(std::move(data));
    write(path, std::move(root));
}

byte_buffer flat_directory_archive(std::uint32_t count)
{
    bench_random random(7);
    DirSpec root;
    root.files.resize(count);
    // The product is formed in 64 bits because i * 7919 passes 32 bits from i = 542,363 on. With a
    // count of 10 the names come out as 0, 9, 8, 7 and so on. A count of 0 skips the loop, so
    // there is no remainder by zero.
    for (std::uint32_t i = 0; i < count; ++i) {
        FileSpec& f = root.files[i];
        // A prime step visits every number below `count` once, out of order, for any count that
        // is not a multiple of it.
        f.name = numbered("file_", (std::uint64_t{i} * 7919) % count, ".dat");
        f.size = static_cast<std::uint32_t>(random.between(0, 50000000));
        // Drawn after size and bounded by it, so no record claims to be larger packed than
        // unpacked.
        f.packed_size = static_cast<std::uint32_t>(random.between(0, *f.size));
        // The empty buffer is set on purpose: the sizes in the record come from the two fields
        // above, not from any bytes held here.
        f.packed = byte_buffer{};
        f.modification_time = some_time(random);
    }
    return build_with_root(std::move(root)).bytes;
}

std::uint64_t write_small_files_archive(const std::string& path, std::uint32_t count)
{
    bench_random random(11);
    DirSpec small{.name = "small"};
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The size is drawn for both kinds of file, while the content's seed is the index i, so no
        // two files of one kind share a seed.
        const auto size = static_cast<std::size_t>(random.between(500, 4000));
        total += size;
        // Even indices are compressed text, odd ones binary. The index runs across both, so the
        // names are script_000000, asset_000001, script_000002.
        if (i % 2 == 0) {
            small.files.push_back(zlib_file(numbered("script_", i, ".lua"),
                                            make_content(content_kind::text, size, i),
                                            some_time(random)));
        } else {
            small.files.push_back(FileSpec{.name = numbered("asset_", i, ".bin"),
                                           .content = make_content(content_kind::binary, size, i),
                                           .modification_time = some_time(random)});
        }
    }
    DirSpec root;
    root.dirs.push_back(std::move(small));
    write(path, std::move(root));
    return total;
}

std::uint64_t write_stored_tree_archive(const std::string& path, std::uint32_t count,
                                        std::uint32_t mean_size)
{
    bench_random random(2);
    DirSpec root;
    std::uint64_t total = 0;
    for (std::uint32_t placed = 0; placed < count;) {
        DirSpec dir{.name = numbered("d", root.dirs.size(), "")};
        for (std::uint32_t i = 0; i < 100 && placed < count; ++i, ++placed) {
            // For a mean of 1,000 this draws from 500 to 1,500, both included. The multiplication
            // is done in 32 bits, so mean_size must not exceed 1,431,655,765.
            const auto size = static_cast<std::size_t>(random.between(mean_size / 2, mean_size * 3 / 2));
            total += size;
            // The members of a braced initializer are evaluated in the order written, so the
            // content's seed is drawn before the time. Swapping them would change the archive's
            // bytes.
            dir.files.push_back(FileSpec{
                .name = numbered("f", placed, ".bin"),
                .content = make_content(content_kind::incompressible, size, random.next()),
                .modification_time = some_time(random)});
        }
        root.dirs.push_back(std::move(dir));
    }
    write(path, std::move(root));
    return total;
}

void write_single_file_archive(const std::string& path, byte_buffer content, Storage storage)
{
    DirSpec root;
    // zlib goes through zlib_file to get the default level, and its content is only read. The
    // other storages hand the content over to the writer by move.
    if (storage == Storage::zlib)
        root.files.push_back(zlib_file("content.bin", content, 0));
    else
        root.files.push_back(
            FileSpec{.name = "content.bin", .content = std::move(content), .storage = storage});
    write(path, std::move(root));
}

std::vector<packed_stream> write_mixed_archive(const std::string& path,
                                               std::uint64_t content_bytes)
{
    struct content_group {
        const char* directory;
        const char* suffix;
        content_kind kind;
        std::uint64_t share_percent;
        std::uint64_t min_size, max_size;
    };
    // The shares add up to 100. The directory names also serve below to find a file's group again,
    // so none may be the beginning of another.
    static constexpr content_group kinds[] = {
        {"scripts", ".lua", content_kind::text, 35, 2048, 262144},
        {"models", ".mdl", content_kind::binary, 40, 65536, 4194304},
        {"textures", ".dds", content_kind::incompressible, 25, 262144, 4194304},
    };

    bench_random random(3);
    DirSpec root;
    for (const content_group& k : kinds) {
        DirSpec dir{.name = k.directory};
        // Integer division rounds down, so the three targets together can fall a byte or two short
        // of content_bytes. For 100,000,000 bytes, the scripts get 35,000,000.
        const std::uint64_t target = content_bytes * k.share_percent / 100;
        for (std::uint64_t bytes = 0; bytes < target;) {
            // The last file of a group is cut to what is left, so the group meets its target
            // exactly; that file can be smaller than min_size.
            const auto size = static_cast<std::size_t>(
                std::min(random.between(k.min_size, k.max_size), target - bytes));
            bytes += size;
            dir.files.push_back(zlib_file(numbered("", dir.files.size(), k.suffix),
                                          make_content(k.kind, size, random.next()),
                                          some_time(random)));
        }
        root.dirs.push_back(std::move(dir));
    }

    const BuiltArchive built = build_with_root(std::move(root));
    write_file(path, built);

    std::vector<packed_stream> streams;
    // Offsets and sizes are read back from the built image, not remembered from the loop above, so
    // the result follows the writer's own file order. files, file_paths and file_data are used as
    // parallel arrays with one index.
    for (std::size_t i = 0; i < built.files.size(); ++i) {
        const std::uint64_t record = built.in_data_header(built.files[i]);
        const std::string& file_path = built.file_paths[i];
        const content_group* k = kinds;
        // The search has no end check: it relies on every path starting with one of the three
        // directory names.
        while (file_path.compare(0, std::strlen(k->directory), k->directory) != 0)
            ++k;
        streams.push_back({built.file_data[i],
                           field_u32(built, record + built.layout.file_packed_size),
                           field_u32(built, record + built.layout.file_size_field), k->kind});
    }
    return streams;
}

archive_totals write_one_directory_archive(const std::string& path)
{
    constexpr std::uint32_t small_files = 1549;
    bench_random random(4);
    DirSpec assets{.name = "assets"};
    std::uint64_t bytes = 0;
    // All files pass through here, so bytes counts each one and the names stay consecutive
    // whatever the kind.
    const auto add = [&](content_kind kind, std::size_t size) {
        bytes += size;
        assets.files.push_back(zlib_file(numbered("asset_", assets.files.size(), ".bin"),
                                         make_content(kind, size, random.next()),
                                         some_time(random), Z_BEST_SPEED));
    };
    for (std::uint32_t i = 0; i < small_files; ++i) {
        // Mostly text and binary that pack to about a third, some bytes that do not pack.
        const std::uint64_t pick = random.between(0, 99);
        // Of the 100 equally likely picks, 0 to 49 give binary, 50 to 93 text and 94 to 99
        // incompressible: 50, 44 and 6 percent.
        const content_kind kind = pick < 50   ? content_kind::binary
                                  : pick < 94 ? content_kind::text
                                              : content_kind::incompressible;
        add(kind, static_cast<std::size_t>(random.between(60000, 200000)));
        // The two large ones among the others, not at either end.
        if (i == small_files / 3)
            add(content_kind::binary, 7700000);
        // The first large file follows i = 516 and becomes asset_000517; this one follows i =
        // 1,032 and becomes asset_001034, since the first has shifted the numbers by one. Its size
        // is 16,781,312 bytes.
        if (i == small_files * 2 / 3)
            add(content_kind::incompressible, (16u << 20) + 4096);
    }
    DirSpec root;
    root.dirs.push_back(std::move(assets));
    const BuiltArchive built = build_with_root(std::move(root));
    write_file(path, built);
    // bytes was summed while generating, but the packed sizes are known only after compression, so
    // they are taken from the archive's records.
    archive_totals totals{.bytes = bytes, .files = built.files.size()};
    for (std::size_t i = 0; i < built.files.size(); ++i)
        totals.packed += field_u32(built, built.in_data_header(built.files[i]) +
                                              built.layout.file_packed_size);
    return totals;
}

archive_totals write_scaling_archive(const std::string& path, unsigned directories)
{
    constexpr std::uint64_t directory_bytes = 80ull << 20;
    bench_random random(5);
    std::vector<FileSpec> files;
    std::uint64_t bytes = 0;
    const auto add = [&](content_kind kind, std::size_t size, const char* suffix) {
        byte_buffer content = make_content(kind, size, random.next());
        if (kind == content_kind::text) {
            // One line that a search finds, somewhere in the middle of the file.
            const std::string line = std::string("\n") + scaling_needle + "\n";
            // The line replaces bytes in place, so the file keeps its size. Its 25 bytes start at
            // the middle, at 1,000 for a file of 2,000. Content must be at least as long as the
            // line, which the smallest text size of 2,000 ensures.
            const std::size_t at = content.size() / 2;
            std::copy(line.begin(), line.end(),
                      content.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(at, content.size() - line.size())));
        }
        bytes += content.size();
        files.push_back(zlib_file(numbered("file_", files.size(), suffix), content,
                                  some_time(random)));
    };
    // The large file comes first and counts towards the 80 MiB, so the loop fills only the rest.
    add(content_kind::incompressible, 4u << 20, ".bin");
    // The size is checked before each file, so the total can pass the target by at most one file,
    // less than 1.5 MB.
    while (bytes < directory_bytes) {
        const std::uint64_t pick = random.between(0, 99);
        if (pick < 70)
            add(content_kind::text, static_cast<std::size_t>(random.between(2000, 60000)), ".txt");
        else
            add(content_kind::binary, static_cast<std::size_t>(random.between(20000, 1500000)),
                ".so");
    }
    DirSpec root;
    // The files are generated and compressed once, then copied into each directory, packed bytes
    // included. Drawing them anew here would make the directories differ.
    for (unsigned d = 0; d < directories; ++d) {
        DirSpec dir{.name = numbered("dir", d, "")};
        dir.files = files;
        root.dirs.push_back(std::move(dir));
    }
    const BuiltArchive built = build_with_root(std::move(root));
    write_file(path, built);
    // bytes covers one directory, hence the multiplication; the file count and packed sum already
    // span the whole archive.
    archive_totals totals{.bytes = bytes * directories, .files = built.files.size()};
    for (std::size_t i = 0; i < built.files.size(); ++i)
        totals.packed += field_u32(built, built.in_data_header(built.files[i]) +
                                              built.layout.file_packed_size);
    return totals;
}
