// On Windows the parent has passed only the two pipes and put the process in a job that bounds
// its memory, its CPU time and its children; what is left is the process's own business.
#include "decoder/confine.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>

namespace image_decode {

namespace {

// Low integrity: whatever a hostile image makes of this process, it cannot write to the user's
// files or registry, nor signal the user's other processes.
bool lower_integrity()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_DEFAULT | TOKEN_QUERY, &token))
        return false;
    alignas(SID) BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof sid;
    bool lowered = false;
    if (CreateWellKnownSid(WinLowLabelSid, nullptr, sid, &sid_size)) {
        TOKEN_MANDATORY_LABEL label{};
        label.Label.Attributes = SE_GROUP_INTEGRITY;
        label.Label.Sid = sid;
        lowered = SetTokenInformation(token, TokenIntegrityLevel, &label,
                                      sizeof label + GetLengthSid(sid)) != 0;
    }
    CloseHandle(token);
    return lowered;
}

} // namespace

void confine_decoder()
{
    // A fault ends the process at once: no dialog waits for a user who is not watching, and the
    // parent sees a failed exit.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    std::signal(SIGABRT, [](int) { _exit(3); });
    // The image and the pixels are bytes: no CR LF translation, no end of file at a Ctrl-Z.
    if (_setmode(0, _O_BINARY) < 0 || _setmode(1, _O_BINARY) < 0)
        _exit(3);
    // Libraries only from the system directory, never from the current one.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!lower_integrity())
        _exit(3);
}

} // namespace image_decode
