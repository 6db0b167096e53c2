// The program's arguments as UTF-8, whatever the system's code page: the only way names in
// every script reach the archive's paths and the destination unchanged.
#pragma once

#include <string>
#include <vector>

// Every argument, the program's name first. POSIX hands them over as they are; Windows reads
// them anew from the wide command line, as main's narrow argv has lost what the code page lacks.
std::vector<std::string> utf8_arguments(int argc, char** argv);
