#include "platform/system/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace hs::signals {

namespace {

int pipe_fds[2] = {-1, -1};

// Written by the handler, which runs with every other signal blocked, and
// read by take() with the signals blocked: no update is lost between them.
volatile sig_atomic_t resize_came = 0;
volatile sig_atomic_t child_came = 0;
volatile sig_atomic_t stop_came = 0;
volatile sig_atomic_t first_ending = 0;
volatile sig_atomic_t wake_written = 0;  // a byte is in the pipe
volatile sig_atomic_t writing = 0;       // TerminalOutput stretches open
volatile sig_atomic_t cut = 0;
// The terminal's output while it is watched, where the first ending
// signal leaves /dev/null (null_fd) in its place, and the terminal itself
// once it has been put aside so.
volatile sig_atomic_t watched_fd = -1;
volatile sig_atomic_t kept_fd = -1;
int null_fd = -1;

bool xfsz_ignored = false;  // as found at install()
sigset_t caught;            // every signal with our handler

void on_signal(int signal) {
    const int saved = errno;
    if (signal == SIGWINCH) {
        resize_came = 1;
    } else if (signal == SIGCHLD) {
        child_came = 1;
    } else if (signal == SIGTSTP) {
        stop_came = 1;
    } else {
        if (first_ending == 0) {
            first_ending = signal;
            // A write to a terminal that no longer reads would hold the
            // ending back for as long as the terminal stays stopped: from
            // now on the output goes nowhere, a write waiting for room
            // included (it is made again on /dev/null), and the terminal is
            // kept aside for putting it back as it was.
            if (watched_fd >= 0 && null_fd >= 0) {
                kept_fd = fcntl(watched_fd, F_DUPFD_CLOEXEC, 3);
                if (kept_fd >= 0) dup2(null_fd, watched_fd);
            }
        }
        // The terminal may then have been left inside an escape sequence.
        if (writing > 0) cut = 1;
    }
    if (!wake_written) {
        wake_written = 1;
        const unsigned char byte = 1;
        if (write(pipe_fds[1], &byte, 1) < 0) {
        }
    }
    errno = saved;
}

// The handler of every signal the backend answers.
struct sigaction noting(int extra_flags) {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | extra_flags;
    return sa;
}

// Each is false only when the system refuses the handler (errno says why).
bool catch_signal(int signal, int extra_flags) {
    const struct sigaction sa = noting(extra_flags);
    if (sigaction(signal, &sa, nullptr) != 0) return false;
    sigaddset(&caught, signal);
    return true;
}

bool catch_ours_unless_ignored(int signal) {
    struct sigaction found = {};
    if (catch_unless_ignored(signal, noting(0), &found)) {
        sigaddset(&caught, signal);
        return true;
    }
    return found.sa_handler == SIG_IGN;  // it stays ignored, as whoever started us wanted
}

}  // namespace

void ending_signal_set(sigset_t& set) {
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
}

void HandlerStretch::begin(const sigset_t& set, const struct sigaction& handler) {
    set_ = set;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set_, signal) == 1) catch_unless_ignored(signal, handler, &found_[signal]);
}

void HandlerStretch::end() {
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set_, signal) == 1) sigaction(signal, &found_[signal], nullptr);
    sigemptyset(&set_);
}

bool catch_unless_ignored(int signal, const struct sigaction& handler, struct sigaction* found) {
    struct sigaction old = {};
    if (sigaction(signal, nullptr, &old) != 0) return false;
    if (found) *found = old;
    if (old.sa_handler == SIG_IGN) return false;
    return sigaction(signal, &handler, nullptr) == 0;
}

bool install() {
    if (installed()) return true;
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_fds[0] = pipe_fds[1] = -1;
        return false;
    }
    sigemptyset(&caught);
    // A signal the program cannot answer would leave a resize unseen, a
    // command's end unnoticed or the terminal unrestored: no run starts so.
    bool ok = catch_signal(SIGWINCH, 0) && catch_signal(SIGCHLD, SA_NOCLDSTOP) &&
              catch_ours_unless_ignored(SIGTSTP);
    sigset_t endings;
    ending_signal_set(endings);
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&endings, signal) == 1) ok = ok && catch_ours_unless_ignored(signal);
    ok = ok && ignore_file_size_signal();
    if (!ok) {
        const int err = errno;
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        pipe_fds[0] = pipe_fds[1] = -1;
        errno = err;
    }
    return ok;
}

bool ignore_file_size_signal() {
    // Only the first call finds the disposition the program started with.
    static bool recorded = false;
    if (!recorded) {
        struct sigaction old_xfsz = {};
        if (sigaction(SIGXFSZ, nullptr, &old_xfsz) != 0) return false;
        xfsz_ignored = old_xfsz.sa_handler == SIG_IGN;
        recorded = true;
    }
    return signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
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
    sigset_t before;
    sigprocmask(SIG_BLOCK, &caught, &before);
    unsigned char bytes[16];
    while (read(pipe_fds[0], bytes, sizeof bytes) > 0) {
    }
    wake_written = 0;
    p.resized = resize_came != 0;
    p.child_changed = child_came != 0;
    p.stop = stop_came != 0;
    p.ending = first_ending;
    resize_came = 0;
    child_came = 0;
    stop_came = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return p;
}

int ending() {
    return first_ending;
}

TerminalOutput::TerminalOutput() {
    writing = writing + 1;
}

TerminalOutput::~TerminalOutput() {
    writing = writing - 1;
}

bool output_was_cut() {
    return cut != 0;
}

bool watch_terminal_output(int fd) {
    if (null_fd < 0) null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return false;
    watched_fd = fd;
    return true;
}

void unwatch_terminal_output() {
    watched_fd = -1;
}

int terminal_output(int fd) {
    return kept_fd >= 0 ? kept_fd : fd;
}

void stop_now() {
    // The stop itself is the default action's; the handler goes back once
    // the process runs again, before anything else can stop it.
    struct sigaction ours = {}, dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set, before;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, &before);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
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

}  // namespace hs::signals
