// The facts of one file, read once and written as list -l's fields or as JSON.
#include "cli/file_facts.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "archive/entry_facts.h"
#include "cli/terminal_text.h"
#include "merged/merged_archive.h"

namespace {

// Gathers what an archive records about one file into a file_facts, then formats it as
// tab-separated fields or as a JSON object. facts_of finds the archive that really holds the file
// and passes it to facts_of_member, which reads the properties and calls read_entry for the
// storage details. An empty `storage` marks an entry that could not be located, and both
// formatters test for it.
void read_entry(file_facts& facts, const Archive& holder, const void* record)
{
    const std::optional<entry_location> where = holder.locate(record);
    const std::shared_ptr<File> archive_file = holder.file_of(record);
    // Leaves the defaults in place; the size and time read by the caller stay valid.
    if (!where || !archive_file)
        return;
    facts.storage = storage_name(*where);
    facts.encrypted = where->encrypted;
    facts.crc = stored_crc(*archive_file, *where);
    facts.verification = where->verification;
}

template <class T> std::string or_dash(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string("-");
}

template <class T> nlohmann::ordered_json or_null(const std::optional<T>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

file_facts facts_of_member(const Archive& holder, const void* record, std::string from)
{
    file_facts facts;
    facts.size = holder.property(record, file_property::size);
    facts.packed_size = holder.property(record, file_property::packed_size);
    facts.time = holder.property(record, file_property::modification_time);
    read_entry(facts, holder, record);
    facts.archive = std::move(from);
    return facts;
}

file_facts facts_of(const Archive& archive, const void* file)
{
    const auto* merged = dynamic_cast<const MergedArchive*>(&archive);
    // Over a folder the facts come from the member archive and its own record. The conditional
    // keeps a null `merged` from being used; a file without a member is read from `archive`
    // itself.
    if (const auto member = merged ? merged->archive_of(file) : std::nullopt)
        return facts_of_member(*merged->member(*member).archive, merged->record_of(file),
                               merged->member(*member).relative_path);
    return facts_of_member(archive, file, std::string());
}

// Splits the time into whole days and the rest: 90061 is one day and 3661 seconds, giving
// "1970-01-02T01:01:01Z". The largest 32-bit value falls in 2106, so the year has four digits.
std::string utc_time_text(std::uint32_t seconds)
{
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(static_cast<long long>(seconds))};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

// Padded to eight digits, so 0x1a gives "0x0000001a".
std::string crc_text(std::uint32_t crc)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(crc));
    return text;
}

std::string long_fields(const file_facts& facts, bool folder)
{
    std::string text = or_dash(facts.size) + '\t' + or_dash(facts.packed_size) + '\t' +
                       (facts.time ? utc_time_text(*facts.time) : std::string("-")) + '\t';
    // Three dashes stand for storage, CRC and verification, so the later columns keep their
    // places.
    if (facts.storage.empty())
        text += "-\t-\t-\t";
    else
        text += facts.storage + (facts.encrypted ? "+encrypted" : "") + '\t' +
                (facts.crc ? crc_text(*facts.crc) : std::string("-")) + '\t' +
                (facts.verification ? std::to_string(unsigned{*facts.verification})
                                    : std::string("-")) +
                '\t';
    if (folder)
        text += printable(facts.archive) + '\t';
    return text;
}

// The ordered type keeps the keys as listed here. A default-constructed value is null, which is
// how absent facts are written.
nlohmann::ordered_json file_json(const std::string& path, const file_facts& facts, bool folder)
{
    nlohmann::ordered_json object = {
        {"path", path},
        {"size", or_null(facts.size)},
        {"packed_size", or_null(facts.packed_size)},
        {"time", facts.time ? nlohmann::ordered_json(utc_time_text(*facts.time)) : nlohmann::ordered_json()},
        {"storage", facts.storage.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(facts.storage)},
        {"encrypted", facts.encrypted},
        {"crc32", facts.crc ? nlohmann::ordered_json(crc_text(*facts.crc)) : nlohmann::ordered_json()},
        {"verification", facts.verification ? nlohmann::ordered_json(unsigned{*facts.verification})
                                            : nlohmann::ordered_json()},
    };
    if (folder)
        object["archive"] = facts.archive;
    return object;
}
