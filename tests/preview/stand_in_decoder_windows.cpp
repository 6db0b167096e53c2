// A decoder stand-in for the Windows tests, as the shell scripts are on POSIX: it follows the
// steps in TARNWICK_STAND_IN, separated by ';': "read" (standard input to its end), "write HEX",
// "exit N", "terminate" (ends itself as another process would), "crash", "sleep", "spin",
// "spawn" (exits 5 once it has started a process of its own), "holds HANDLE" (exits 7 when the
// handle of that number, in hex, is a signalled event here).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void read_to_end()
{
    char buffer[65536];
    while (_read(0, buffer, sizeof buffer) > 0) {
    }
}

void write_hex(std::string_view hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<unsigned char>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    _write(1, bytes.data(), static_cast<unsigned>(bytes.size()));
}

int run(std::string_view step)
{
    if (step == "read") {
        read_to_end();
    } else if (step.starts_with("write ")) {
        write_hex(step.substr(6));
    } else if (step.starts_with("exit ")) {
        return std::atoi(std::string(step.substr(5)).c_str());
    } else if (step == "terminate") {
        TerminateProcess(GetCurrentProcess(), 1);
    } else if (step == "crash") {
        int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (step == "spawn") {
        wchar_t self[MAX_PATH];
        if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
            return 6;
        SetEnvironmentVariableW(L"TARNWICK_STAND_IN", L"exit 0");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION created{};
        if (CreateProcessW(self, nullptr, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &startup, &created)) {
            WaitForSingleObject(created.hProcess, INFINITE);
            CloseHandle(created.hThread);
            CloseHandle(created.hProcess);
            return 5;
        }
    } else if (step.starts_with("holds ")) {
        const auto value = std::stoull(std::string(step.substr(6)), nullptr, 16);
        const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags) && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
            return 7;
    } else if (step == "sleep") {
        Sleep(60000);
    } else if (step == "spin") {
        volatile unsigned long long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    return -1;
}

} // namespace

int main()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    const char* steps = std::getenv("TARNWICK_STAND_IN");
    std::string_view rest = steps ? steps : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const int code = run(rest.substr(0, end));
        if (code >= 0)
            return code;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
