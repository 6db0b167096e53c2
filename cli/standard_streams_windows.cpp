#include "cli/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT console_code_page = 0;

// The console outlives the tool: its code page goes back to what the user had.
void restore_console_code_page()
{
    if (console_code_page != 0)
        ::SetConsoleOutputCP(console_code_page);
}

} // namespace

void prepare_standard_streams()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    const UINT current = ::GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        console_code_page = current;
        std::atexit(restore_console_code_page);
    }
}
