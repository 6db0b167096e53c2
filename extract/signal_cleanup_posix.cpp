// POSIX signals: the handler only writes the signal's number into a pipe; a watcher thread reads
// it and does the cleaning, where taking a lock and removing files is allowed.
#include "extract/signal_cleanup.h"
#include "extract/staging_registry.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

int signal_pipe[2] = {-1, -1};

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

void pass_to_watcher(int number)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Non-blocking: a burst of signals beyond the pipe's room is one cleanup all the same.
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

// A write past the file-size limit then fails with EFBIG instead of ending the process. A
// handler rather than SIG_IGN: an ignored signal would stay ignored in programs started from here.
void file_too_large(int) {}

[[noreturn]] void clean_up_and_end(int number)
{
    staging_registry& r = staged();
    r.mutex.lock(); // never given back: nothing is staged from here on
    for (staged_entry* entry = r.first; entry; entry = entry->next)
        ::unlinkat(entry->directory, entry->name.c_str(), 0);
    if (!r.folder.empty()) {
        // A directory still being made inside can make one pass fall short.
        std::error_code ignored;
        const std::filesystem::path folder(r.folder);
        for (int pass = 0; pass < 3 && std::filesystem::exists(folder, ignored); ++pass)
            std::filesystem::remove_all(folder, ignored);
    }
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    ::sigemptyset(&usual.sa_mask);
    ::sigaction(number, &usual, nullptr);
    sigset_t just_this;
    ::sigemptyset(&just_this);
    ::sigaddset(&just_this, number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

void watch()
{
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = ::read(signal_pipe[0], &number, 1);
        if (got == 1)
            clean_up_and_end(number);
        if (got == 0 || errno != EINTR)
            return;
    }
}

} // namespace

void install_signal_cleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            struct sigaction handler {};
            handler.sa_handler = file_too_large;
            ::sigemptyset(&handler.sa_mask);
            ::sigaction(SIGXFSZ, &handler, nullptr);
        }
        if (::pipe2(signal_pipe, O_CLOEXEC) != 0)
            return;
        ::fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
        std::thread(watch).detach();
        for (const int number : ending_signals) {
            // A signal ignored by whoever started the process (nohup, a background job) stays so.
            if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                continue;
            struct sigaction handler {};
            handler.sa_handler = pass_to_watcher;
            ::sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_RESTART;
            ::sigaction(number, &handler, nullptr);
        }
    });
}
