// The console of the program that started the window program, for what it prints before any
// window opens (--help, --version, a wrong command line). No wxWidgets.
#pragma once

// Makes stdout and stderr reach the starting program's console where they lead nowhere, as a
// Windows program of the window kind starts without a console. Where the streams are
// redirected, or on Linux, nothing changes.
void use_parent_console();
