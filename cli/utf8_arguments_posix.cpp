// POSIX arguments are bytes, and names are taken as the bytes they are.
#include "cli/utf8_arguments.h"

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
