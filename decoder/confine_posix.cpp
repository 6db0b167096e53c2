// No descriptors but the socket and stderr, no files, no children, no new privileges, and gone
// with the thread that started it.
#include "decoder/confine.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace image_decode {

void confine_decoder()
{
    close_range(3, ~0U, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0 || setrlimit(RLIMIT_NPROC, &none) != 0)
        _exit(3);
    // A closed socket is a failed write here, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace image_decode
