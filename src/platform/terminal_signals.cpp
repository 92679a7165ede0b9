#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace hs::terminal_signals {

namespace {

int pipe_fds[2] = {-1, -1};

void on_signal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing
    // but a repeat.
    if (write(pipe_fds[1], &byte, 1) < 0) {
    }
    errno = saved;
}

void catch_signal(int signal, int extra_flags) {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | extra_flags;
    sigaction(signal, &sa, nullptr);
}

}  // namespace

static bool xfsz_ignored = false;  // as found at install()

bool install() {
    if (installed()) return true;
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_fds[0] = pipe_fds[1] = -1;
        return false;
    }
    catch_signal(SIGWINCH, 0);
    catch_signal(SIGHUP, 0);
    catch_signal(SIGTERM, 0);
    catch_signal(SIGCHLD, SA_NOCLDSTOP);
    struct sigaction old_int = {};
    sigaction(SIGINT, nullptr, &old_int);
    if (old_int.sa_handler != SIG_IGN) catch_signal(SIGINT, 0);
    // A file grown past the size limit (ulimit -f, or a quota standing for a
    // full disk) fails its write instead of killing the program, so a save
    // takes its failure path and the terminal is restored.
    struct sigaction old_xfsz = {};
    sigaction(SIGXFSZ, nullptr, &old_xfsz);
    xfsz_ignored = old_xfsz.sa_handler == SIG_IGN;
    signal(SIGXFSZ, SIG_IGN);
    return true;
}

bool file_size_signal_was_ignored() {
    return xfsz_ignored;
}

bool installed() {
    return pipe_fds[0] >= 0;
}

int wake_fd() {
    return pipe_fds[0];
}

Pending take() {
    Pending p;
    if (!installed()) return p;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = read(pipe_fds[0], bytes, sizeof bytes);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            switch (bytes[i]) {
                case SIGWINCH:
                    p.resized = true;
                    break;
                case SIGCHLD:
                    p.child_changed = true;
                    break;
                default:
                    if (p.ending == 0) p.ending = bytes[i];
                    break;
            }
        }
    }
    return p;
}

void die_of(int signal) {
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached when the signal ends the process
}

}  // namespace hs::terminal_signals
