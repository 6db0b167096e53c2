// The "--jobs N" / "-j N" option of the commands that inflate: how many threads may do it.
#pragma once

#include <string>

enum class jobs_option { absent, taken, invalid };

// Looks at argv[i]: "-j N", "--jobs N", "-jN" or "--jobs=N", with N from 1 to max_jobs. When
// it is the option, `jobs` gets N, `i` is left on its last word and the answer is `taken`;
// `invalid` for the option with a missing or unusable N; `absent` for any other word.
jobs_option take_jobs_option(int argc, char** argv, int& i, unsigned& jobs);

// More threads than this would only queue behind one another.
inline constexpr unsigned max_jobs = 256;

// For the usage text.
inline constexpr const char* jobs_option_help =
    "  -j N, --jobs N  inflate with N threads (default: one per core; 1: no extra thread)\n";
