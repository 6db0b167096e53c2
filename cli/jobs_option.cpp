// Parsing the job count strictly: a typo must not silently mean "one per core".
#include "cli/jobs_option.h"

#include <cstring>

namespace {

// Writes `jobs` only on success, so a refused text leaves the caller's value as it was.
bool parse_count(const char* text, unsigned& jobs)
{
    if (!*text)
        return false;
    unsigned long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(*c - '0');
        // Checked after each digit, so `value` is at most 256 before the next multiplication and
        // cannot overflow, however long the text.
        if (value > max_jobs)
            return false;
    }
    if (value == 0)
        return false;
    jobs = static_cast<unsigned>(value);
    return true;
}

} // namespace

jobs_option take_jobs_option(int argc, char** argv, int& i, unsigned& jobs)
{
    const char* arg = argv[i];
    const char* value = nullptr;
    // The exact words come before the "-j" prefix test, which would otherwise take a bare "-j" as
    // having an empty count.
    if (std::strcmp(arg, "-j") == 0 || std::strcmp(arg, "--jobs") == 0) {
        if (i + 1 >= argc)
            return jobs_option::invalid;
        value = argv[++i];
    } else if (std::strncmp(arg, "--jobs=", 7) == 0) {
        value = arg + 7;
    } else if (std::strncmp(arg, "-j", 2) == 0) {
        value = arg + 2;
    } else {
        return jobs_option::absent;
    }
    return parse_count(value, jobs) ? jobs_option::taken : jobs_option::invalid;
}
