// Recognising the magic and the version, and building that version's archive object.
#include "archive/open_archive.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "archive/map_record.h"
#include "archive/sga_archive.h"

// Maps the start of the file to check its magic and read its version, then hands the file over to
// the SgaArchive built for that version. A file that is too short, has another magic or has an
// unlisted version ends in std::runtime_error.
std::shared_ptr<Archive> open_archive(std::shared_ptr<File> file)
{
    std::uint32_t version = 0;
    {
        // The largest header of all versions, whatever this one turns out to be.
        auto probe = map_record<sga_structs::header_t<5>>(*file);
        // The null test must come first: map_record gives nothing for a file shorter than this
        // header.
        if (!probe || std::memcmp(probe->magic, "_ARCHIVE", 8) != 0)
            throw std::runtime_error("File is not an SGA archive");
        // With the minor version in the upper half, the plain cases below accept only minor 0:
        // version 4.1 becomes 0x10004 and is refused.
        version = probe->version_major.value() | std::uint32_t{probe->version_minor.value()} << 16;
    }

    switch (version) {
    case 2: return std::make_shared<SgaArchive<2>>(std::move(file));
    case 4: return std::make_shared<SgaArchive<4>>(std::move(file));
    case 5: return std::make_shared<SgaArchive<5>>(std::move(file));
    case 6: return std::make_shared<SgaArchive<6>>(std::move(file));
    case 7: return std::make_shared<SgaArchive<7>>(std::move(file));
    case 9: return std::make_shared<SgaArchive<9>>(std::move(file));
    case 10: return std::make_shared<SgaArchive<10>>(std::move(file));
    }
    throw std::runtime_error("SGA version " + std::to_string(version & 0xFFFF) + "." +
                             std::to_string(version >> 16) + " is not supported");
}
