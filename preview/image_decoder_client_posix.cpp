// The decoder process on POSIX: spawned with a socket as its standard input and output, limited
// with prlimit, polled together with the stop signal, killed and reaped in every case.
#include "preview/image_decoder_client_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>


extern char** environ;

namespace preview {

namespace {

using clock = decoder_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif
#else
constexpr bool sanitized_build = false;
#endif

class unique_fd {
public:
    explicit unique_fd(int fd = -1) : m_fd(fd) {}
    ~unique_fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Our own child, killed and reaped unless it was already reaped: no process outlives a decode.
class child_process {
public:
    explicit child_process(pid_t pid) : m_pid(pid) {}
    ~child_process()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // True when it exited 0 before `deadline`; false (and killed) otherwise, or once `stop`.
    bool exited_cleanly(clock::time_point deadline, const std::stop_token& stop)
    {
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            if (done < 0 && errno != EINTR) {
                m_pid = -1; // reaped by someone else: its status is lost
                return false;
            }
            if (clock::now() >= deadline || stop.stop_requested())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    pid_t m_pid;
};

enum class wait_result { ready, stopped, timed_out };

// The socket and the stop signal, polled together until `deadline`.
class channel {
public:
    channel(int socket, int wake, clock::time_point deadline)
        : m_socket(socket), m_wake(wake), m_deadline(deadline)
    {
    }

    wait_result wait(short events)
    {
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(m_deadline - clock::now());
            if (left.count() <= 0)
                return wait_result::timed_out;
            pollfd fds[2] = {{m_socket, events, 0}, {m_wake, POLLIN, 0}};
            const int ready =
                poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR)
                return wait_result::timed_out;
            if (ready > 0 && fds[1].revents != 0)
                return wait_result::stopped;
            if (ready > 0 && fds[0].revents != 0)
                return wait_result::ready;
        }
    }

    // Everything of `bytes`; false when the child is gone, or on timeout or stop (see `stopped`).
    bool send_all(bytes_view bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t put = send(m_socket, bytes.data() + sent,
                                     std::min<std::size_t>(bytes.size() - sent, 1 << 20),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put > 0) {
                sent += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && await(POLLOUT))
                continue;
            return false;
        }
        return true;
    }

    // Exactly `size` bytes; false on an early end, a timeout or a stop.
    bool receive(unsigned char* out, std::size_t size)
    {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t read = recv(m_socket, out + got, size - got, MSG_DONTWAIT);
            if (read > 0) {
                got += static_cast<std::size_t>(read);
                continue;
            }
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && await(POLLIN))
                continue;
            return false;
        }
        return true;
    }

    // True when the child closed its end with nothing more to say.
    bool at_end()
    {
        unsigned char extra;
        return !receive(&extra, 1) && !m_stopped && !m_timed_out;
    }

    bool stopped() const { return m_stopped; }

private:
    bool await(short events)
    {
        switch (wait(events)) {
        case wait_result::ready:
            return true;
        case wait_result::stopped:
            m_stopped = true;
            return false;
        case wait_result::timed_out:
            m_timed_out = true;
            return false;
        }
        return false;
    }

    int m_socket, m_wake;
    clock::time_point m_deadline;
    bool m_stopped = false, m_timed_out = false;
};

// Rouses a channel that waits in poll.
struct wake_up {
    int eventfd;
    void operator()() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(eventfd, &one, sizeof one);
    }
};

pid_t spawn_decoder(const std::string& decoder, const std::string& format, int child_end)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // The socket becomes standard input and output; dup2 clears close-on-exec on the copies only.
    posix_spawn_file_actions_adddup2(&actions, child_end, 0);
    posix_spawn_file_actions_adddup2(&actions, child_end, 1);
    // Whatever this program blocks or ignores (SIGPIPE, say) is not the decoder's business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {const_cast<char*>(decoder.c_str()), const_cast<char*>(format.c_str()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, decoder.c_str(), &actions, &attributes, argv, environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Set from here, before the first byte of the image is sent: whatever the decoder does with it
// happens within them. The sanitizers reserve terabytes of address space up front, so their
// builds go without that one limit. Their runtime also reads the core limit at start and writes
// it back with the hard limit it read; lowering the hard limit in between makes that write fail
// and the runtime end the decoder before it has read a byte. So in those builds only the soft
// core limit is lowered here (the runtime keeps it at most 1 anyway).
bool limit_decoder(pid_t pid, const image_decoder_limits& limits)
{
    rlimit no_core{0, 0};
    if (sanitized_build && prlimit(pid, RLIMIT_CORE, nullptr, &no_core) == 0)
        no_core.rlim_cur = 0;
    const rlimit cpu{limits.cpu_seconds, limits.cpu_seconds + 1};
    const rlimit address_space{limits.address_space, limits.address_space};
    return prlimit(pid, RLIMIT_CORE, &no_core, nullptr) == 0 &&
           prlimit(pid, RLIMIT_CPU, &cpu, nullptr) == 0 &&
           (sanitized_build || prlimit(pid, RLIMIT_AS, &address_space, nullptr) == 0);
}

} // namespace

struct decoder_process::state {
    unique_fd ours, theirs, wake;
    std::optional<std::stop_callback<wake_up>> on_stop;
    std::optional<child_process> child;
    std::optional<channel> link;
    clock::time_point deadline;
    std::stop_token stop;
    bool running = false;
};

decoder_process::decoder_process(const std::string& decoder, const std::string& format,
                                 const image_decoder_limits& limits,
                                 decoder_clock::time_point deadline, std::stop_token stop)
    : m_state(std::make_unique<state>())
{
    state& s = *m_state;
    s.deadline = deadline;
    s.stop = stop;
    if (decoder.empty() || decoder.front() != '/')
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    s.ours.reset(ends[0]);
    s.theirs.reset(ends[1]);
    s.wake.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (s.wake.get() < 0)
        return;
    const int wake = s.wake.get();
    s.on_stop.emplace(stop, wake_up{wake});

    const pid_t pid = spawn_decoder(decoder, format, s.theirs.get());
    s.child.emplace(pid);
    s.theirs.reset();
    if (pid <= 0 || !limit_decoder(pid, limits))
        return;
    s.link.emplace(s.ours.get(), wake, deadline);
    s.running = true;
}

decoder_process::~decoder_process() = default;

bool decoder_process::running() const
{
    return m_state->running;
}

bool decoder_process::send(bytes_view bytes)
{
    return m_state->link->send_all(bytes) && shutdown(m_state->ours.get(), SHUT_WR) == 0;
}

bool decoder_process::receive(unsigned char* out, std::size_t size)
{
    return m_state->link->receive(out, size);
}

bool decoder_process::at_end()
{
    return m_state->link->at_end();
}

bool decoder_process::exited_cleanly()
{
    return m_state->child->exited_cleanly(m_state->deadline, m_state->stop);
}

} // namespace preview
