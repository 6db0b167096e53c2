// Standard output and error as this tool needs them: bytes as written, and text a console shows.
#pragma once

// Called first in main. On Windows the streams stop turning "\n" into "\r\n" (cat writes a
// file's bytes; a pipe or file gets exactly them), and a console is switched to UTF-8 for the
// run, the encoding of every name printed. Nothing changes on POSIX.
void prepare_standard_streams();
