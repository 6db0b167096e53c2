// Standard output as the commands print on it, checked: a write that does not reach its
// destination (a full disk, a device that takes nothing, a closed pipe) ends the command with
// the system's reason and is never taken for success.
#pragma once

#include <string>

// "Could not write to standard output: REASON"
std::string output_failure_text(const std::string& reason);

// As printf, to standard output. Throws std::runtime_error with output_failure_text at the
// first write the system refuses.
[[gnu::format(printf, 1, 2)]] void print_out(const char* format, ...);

// Hands everything buffered to the system, throwing as print_out does.
void flush_out();

// The end of a run: flushes and closes standard output, throwing as print_out does, also for
// a failure the system reports only at the close. Nothing may be printed after it.
void finish_out();

// For a failure's message: flushes what a run printed if standard output is still open, and
// never throws.
void flush_out_quietly();
