#include "platform/system/tty_prompt.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>  // explicit_bzero
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/signals.h"
#include "platform/system/write_fully.h"

namespace hs {

namespace {

// The signals that would end or stop the process while echo is off: the
// ending ones, and the stop.
void caught_signals(sigset_t& set) {
    signals::ending_signal_set(set);
    sigaddset(&set, SIGTSTP);
}

volatile sig_atomic_t caught_signal = 0;

void note_signal(int signal) {
    caught_signal = signal;
}

void write_text(int fd, const char* text) {
    write_fully(fd, text, std::strlen(text));
}

// Reads one line from fd, keeping at most out_cap - 1 bytes. 0 at the end
// of the input with nothing read, else 1.
//
// With wait_mask, fd does not block, and the noted signals are blocked but
// while the read waits, under that mask: a signal that comes at any moment,
// even just before the wait, cuts the wait short (-1), instead of one that
// came before a blocking read() leaving it to wait for the Enter.
int read_line(int fd, char* out, size_t out_cap, const sigset_t* wait_mask) {
    size_t n = 0;
    bool any = false;
    for (;;) {
        if (wait_mask) {
            if (caught_signal) return -1;
            struct pollfd ready = {fd, POLLIN, 0};
            if (ppoll(&ready, 1, nullptr, wait_mask) < 0) {
                if (errno == EINTR) continue;
                break;
            }
        }
        char c;
        const ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) break;
        any = true;
        if (c == '\n') break;
        if (n + 1 < out_cap) out[n++] = c;
    }
    out[n] = '\0';
    return any ? 1 : 0;
}

}  // namespace

SecretStatus read_secret(const char* prompt, char* out, size_t out_cap) {
    out[0] = '\0';
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return SecretStatus::kNoTerminal;
    struct termios found;
    if (tcgetattr(tty, &found) != 0) {
        ::close(tty);
        return SecretStatus::kNoTerminal;
    }
    struct termios quiet = found;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    quiet.c_lflag |= ICANON;

    // Signals are only noted while echo is off: the read stops, the echo
    // comes back, and then each takes its course as it would have. After a
    // stop (Ctrl+Z) and a continue, the question is asked again. They are
    // blocked but while the read waits (read_line), so that none can come
    // between a look at the note and the wait.
    sigset_t noted, before;
    caught_signals(noted);
    struct sigaction note = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    signals::HandlerStretch noting;
    int got = 0;
    for (;;) {
        caught_signal = 0;
        sigprocmask(SIG_BLOCK, &noted, &before);
        // One ignored by whoever started the program (nohup) stays ignored.
        noting.begin(noted, note);
        // Echo goes off before the prompt shows, so that nothing typed
        // after it can be echoed or thrown away.
        tcsetattr(tty, TCSAFLUSH, &quiet);
        write_text(tty, prompt);
        // The reads do not block, and the writes do; the descriptor is ours alone.
        const int flags = fcntl(tty, F_GETFL);
        fcntl(tty, F_SETFL, flags | O_NONBLOCK);
        got = read_line(tty, out, out_cap, &before);
        fcntl(tty, F_SETFL, flags);
        // The echo comes back without throwing away what was typed after
        // the Enter: that is the next reader's.
        tcsetattr(tty, TCSADRAIN, &found);
        write_text(tty, "\n");
        noting.end();
        sigprocmask(SIG_SETMASK, &before, nullptr);
        const int signal = caught_signal;
        if (!signal) break;
        explicit_bzero(out, out_cap);
        raise(signal);
        if (signal != SIGTSTP) {
            got = 0;
            break;
        }
    }
    ::close(tty);
    return got == 1 ? SecretStatus::kRead : SecretStatus::kFailed;
}

bool ask_line(const char* question, char* out, size_t out_cap) {
    std::fflush(stdout);
    std::fputs(question, stderr);
    std::fflush(stderr);
    return read_line(STDIN_FILENO, out, out_cap, nullptr) == 1;
}

}  // namespace hs
