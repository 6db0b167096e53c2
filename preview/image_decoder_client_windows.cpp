// The decoder process on Windows: created suspended with two pipes as its standard input and
// output and nothing else inherited, put in a job that bounds its memory, CPU time and children,
// then resumed. Our ends of the pipes are overlapped, so that every wait also watches the stop
// event and the deadline; the job is terminated and the process awaited in every case.
#include "preview/image_decoder_client_process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "io/utf16.h"
#include "io/windows_path.h"

namespace preview {

namespace {

using clock = decoder_clock;

class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(HANDLE handle) { reset(handle); }
    ~unique_handle() { reset(); }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset(HANDLE handle = nullptr)
    {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE m_handle = nullptr;
};

std::wstring wide(std::string_view utf8)
{
    const std::u16string utf16 = utf16_from_utf8(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

// One argument as the child's runtime splits its command line (CommandLineToArgvW's rules):
// quoted, with backslashes doubled only where a quote follows them.
void append_argument(std::wstring& line, const std::wstring& argument)
{
    if (!line.empty())
        line += L' ';
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A pipe of which we hold the overlapped server end and the child inherits the other, with a
// name no other pipe has.
bool make_pipe(bool child_reads, unique_handle& ours, unique_handle& theirs)
{
    static std::atomic<unsigned> serial{0};
    const std::wstring name = L"\\\\.\\pipe\\tarnwick-decode-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(serial.fetch_add(1)) + L"-" +
                              std::to_wstring(GetTickCount64());
    const DWORD direction = child_reads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
    ours.reset(CreateNamedPipeW(
        name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16,
        1 << 16, 0, nullptr));
    if (!ours)
        return false;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    theirs.reset(CreateFileW(name.c_str(), child_reads ? GENERIC_READ : GENERIC_WRITE, 0,
                             &inheritable, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(theirs);
}

class attribute_list {
public:
    // Only `handles` are inherited, whatever else this process has marked inheritable.
    explicit attribute_list(HANDLE* handles, std::size_t count)
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        m_list = list;
        if (!UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                       count * sizeof(HANDLE), nullptr, nullptr))
            m_ok = false;
    }
    ~attribute_list()
    {
        if (m_list)
            DeleteProcThreadAttributeList(m_list);
    }
    attribute_list(const attribute_list&) = delete;
    attribute_list& operator=(const attribute_list&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_ok ? m_list : nullptr; }

private:
    std::vector<unsigned char> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
    bool m_ok = true;
};

// The job's limits, set before the child runs a single instruction. The memory limit counts the
// memory the process commits, the nearest Windows has to an address-space limit.
bool limit_job(HANDLE job, const image_decoder_limits& limits)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME |
        JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
        JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        static_cast<LONGLONG>(limits.cpu_seconds) * 10'000'000;
    info.BasicLimitInformation.ActiveProcessLimit = 1;
    info.ProcessMemoryLimit = static_cast<SIZE_T>(
        std::min<std::uint64_t>(limits.address_space, std::numeric_limits<SIZE_T>::max()));
    return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) != 0;
}

} // namespace

// How often a wait looks at its stop token. A stop callback would wake the wait at once, but
// this toolchain's library can lose the wake-up that a callback's removal waits for while the
// callback runs on the stopping thread, and then the removal never returns.
constexpr DWORD stop_poll_milliseconds = 20;

struct decoder_process::state {
    std::stop_token stop;
    unique_handle to_child, from_child;
    unique_handle job, process;
    unique_handle io_event;
    clock::time_point deadline;
    bool running = false, exited = false, stopped = false, timed_out = false;

    // Waits for `handle` until the deadline or a stop; true once it is signalled.
    bool wait_for(HANDLE handle)
    {
        for (;;) {
            if (stop.stop_requested()) {
                stopped = true;
                return false;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                timed_out = true;
                return false;
            }
            const DWORD woke = WaitForSingleObject(
                handle, static_cast<DWORD>(std::min<long long>(left.count(), stop_poll_milliseconds)));
            if (woke == WAIT_OBJECT_0)
                return true;
            if (woke != WAIT_TIMEOUT) {
                timed_out = true;
                return false;
            }
        }
    }

    // One read or write on `pipe`: the bytes it moved, or nothing on an end, a failure, a
    // timeout or a stop. An operation cut short is cancelled and finished before this returns,
    // so no buffer is written to afterwards.
    std::optional<DWORD> transfer(HANDLE pipe, bool write, unsigned char* data, DWORD size)
    {
        if (clock::now() >= deadline) {
            timed_out = true;
            return std::nullopt;
        }
        OVERLAPPED op{};
        op.hEvent = io_event.get();
        ResetEvent(op.hEvent);
        const BOOL done = write ? WriteFile(pipe, data, size, nullptr, &op)
                                : ReadFile(pipe, data, size, nullptr, &op);
        if (!done && GetLastError() != ERROR_IO_PENDING)
            return std::nullopt;
        DWORD moved = 0;
        if (!done && !wait_for(op.hEvent)) {
            CancelIoEx(pipe, &op);
            GetOverlappedResult(pipe, &op, &moved, TRUE);
            return std::nullopt;
        }
        if (!GetOverlappedResult(pipe, &op, &moved, FALSE))
            return std::nullopt;
        return moved;
    }

    bool start(const std::string& decoder, const std::string& format,
               const image_decoder_limits& limits)
    {
        unique_handle child_input, child_output;
        if (!make_pipe(true, to_child, child_input) || !make_pipe(false, from_child, child_output))
            return false;
        HANDLE inherited[2] = {child_input.get(), child_output.get()};
        const attribute_list attributes(inherited, 2);
        if (!attributes.get())
            return false;
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = child_input.get();
        startup.StartupInfo.hStdOutput = child_output.get();
        startup.lpAttributeList = attributes.get();

        const std::wstring program = windows_path(decoder);
        std::wstring command_line;
        append_argument(command_line, wide(decoder));
        append_argument(command_line, wide(format));
        PROCESS_INFORMATION created{};
        if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                            EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup.StartupInfo, &created))
            return false;
        process.reset(created.hProcess);
        const unique_handle thread(created.hThread);
        // Only the child holds its ends now: when it goes, our reads and writes end.
        child_input.reset();
        child_output.reset();

        job.reset(CreateJobObjectW(nullptr, nullptr));
        if (!job || !limit_job(job.get(), limits) ||
            !AssignProcessToJobObject(job.get(), process.get()))
            return false;
        return ResumeThread(thread.get()) != static_cast<DWORD>(-1);
    }
};

decoder_process::decoder_process(const std::string& decoder, const std::string& format,
                                 const image_decoder_limits& limits,
                                 decoder_clock::time_point deadline, std::stop_token stop)
    : m_state(std::make_unique<state>())
{
    state& s = *m_state;
    s.deadline = deadline;
    // Never a bare name or a relative path, which the current directory or PATH could answer.
    if (!std::filesystem::path(std::u8string(decoder.begin(), decoder.end())).is_absolute())
        return;
    s.stop = std::move(stop);
    s.io_event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!s.io_event)
        return;
    s.running = s.start(decoder, format, limits);
}

decoder_process::~decoder_process()
{
    state& s = *m_state;
    if (s.process && !s.exited) {
        if (s.job)
            TerminateJobObject(s.job.get(), 1);
        TerminateProcess(s.process.get(), 1);
        WaitForSingleObject(s.process.get(), INFINITE);
    }
}

bool decoder_process::running() const
{
    return m_state->running;
}

bool decoder_process::send(bytes_view bytes)
{
    state& s = *m_state;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 1 << 20));
        const auto put = s.transfer(s.to_child.get(), true,
                                    const_cast<unsigned char*>(bytes.data() + sent), chunk);
        if (!put)
            return false;
        sent += *put;
    }
    // The child reads to the end of its input, which comes when our end closes.
    s.to_child.reset();
    return true;
}

bool decoder_process::receive(unsigned char* out, std::size_t size)
{
    state& s = *m_state;
    std::size_t got = 0;
    while (got < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1 << 20));
        const auto read = s.transfer(s.from_child.get(), false, out + got, chunk);
        if (!read)
            return false;
        got += *read;
    }
    return true;
}

bool decoder_process::at_end()
{
    unsigned char extra;
    return !receive(&extra, 1) && !m_state->stopped && !m_state->timed_out;
}

bool decoder_process::exited_cleanly()
{
    state& s = *m_state;
    if (!s.wait_for(s.process.get()))
        return false;
    s.exited = true;
    DWORD code = 1;
    return GetExitCodeProcess(s.process.get(), &code) && code == 0;
}

} // namespace preview
