/*
 * Forks a child onto a pseudo-terminal and plays the terminal from the master side. Both
 * constructors prepare what the child does and hand it to start(). Reading goes through pump(),
 * which appends to output_ and answers queries at once, so a wait built on it also keeps a child
 * going that waits for an answer. The child is reaped once, by either wait_exit variant or else by
 * the destructor, and reaped_ records it.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace hs::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as a wait without end.
int ms_left(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, const std::string& dir,
                         const PtyTerminalOptions& options)
    : options_(options) {
    std::vector<std::string> env = {"TERM=" + options.term, "LANG=C.UTF-8",
                                    "PATH=/usr/local/bin:/usr/bin:/bin"};
    for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
    // The pointers borrow from argv and env, so neither may change until the fork; the null at the
    // end of each list is what execve stops at.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    start([&] {
        // The directory changes first, so a relative argv[0] is looked up from dir. _exit skips
        // the exit handlers and static destructors that the fork copied from the test process.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    });
}

PtyTerminal::PtyTerminal(const std::function<void()>& body, const PtyTerminalOptions& options)
    : options_(options) {
    start([&] {
        body();
        _exit(0);
    });
}

void PtyTerminal::start(const std::function<void()>& child) {
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(options_.rows);
    ws.ws_col = static_cast<unsigned short>(options_.cols);
    // Without the flush the child would inherit unwritten stdio bytes, and both processes could
    // print them.
    std::fflush(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    // Both callers end their function with _exit, so that the child does not come back from here
    // and run on as a second test process. A failed fork leaves pid_ at -1, which started()
    // reports.
    if (pid_ == 0) child();
    // Non-blocking, so that a full terminal gives send() EAGAIN and it can read in between.
    if (master_ >= 0) fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
    // Once reaped, the pid may belong to another process and must not be signalled. SIGKILL cannot
    // be caught, so the blocking wait ends.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyTerminal::resize(int rows, int cols) {
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

struct termios PtyTerminal::modes() const {
    struct termios t = {};
    tcgetattr(master_, &t);
    return t;
}

void PtyTerminal::also_read(int fd, std::string* into) {
    extra_fd_ = fd;
    extra_ = into;
}

void PtyTerminal::send(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The child may be stuck writing output that nobody has read; reading some lets it get
            // on and take its input.
            pump(5);
            continue;
        }
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}

// The queries come whole in one write of the program, but the test's reads
// may cut them: the output is searched again from a little before where the
// last search ended.
void PtyTerminal::answer_queries() {
    static const std::string kFlagsQuery = "\x1b[?u", kAttributesRequest = "\x1b[c";
    for (;;) {
        const size_t flags = output_.find(kFlagsQuery, answered_to_);
        const size_t attributes = output_.find(kAttributesRequest, answered_to_);
        // npos is the largest size_t, so a query that is absent loses to one that is present, and
        // the minimum is npos only when neither is left.
        const size_t next = std::min(flags, attributes);
        if (next == std::string::npos) break;
        if (next == flags) {
            if (options_.keyboard_protocol) send(kFlagsAnswer);
            // The position moves past the query even when this terminal stays silent, or the loop
            // would find it again for ever.
            answered_to_ = flags + kFlagsQuery.size();
        } else {
            if (options_.answers_attributes) send(kAttributesAnswer);
            answered_to_ = attributes + kAttributesRequest.size();
        }
    }
    const size_t keep = 3;  // the longest query's length less one
    // With 100 bytes read and 40 answered, the next search starts at 97, so a flags query cut
    // after three bytes is found when its "u" comes. The condition keeps the position from moving
    // back over an answered query.
    if (output_.size() > answered_to_ + keep) answered_to_ = output_.size() - keep;
}

bool PtyTerminal::pump(int timeout_ms) {
    struct pollfd fds[2] = {{master_, POLLIN, 0}, {extra_fd_, POLLIN, 0}};
    const int n = poll(fds, extra_fd_ >= 0 ? 2 : 1, timeout_ms);
    // A timeout returns true, since silence does not mean the terminal is closed; a failed poll
    // returns false.
    if (n <= 0) return n == 0;
    char buf[4096];
    bool open = false;
    if (fds[0].revents) {
        const ssize_t got = read(master_, buf, sizeof buf);
        if (got > 0) {
            output_.append(buf, static_cast<size_t>(got));
            answer_queries();
        }
        // On Linux the master's read fails with EIO once the child's side is closed everywhere;
        // EAGAIN and EINTR only mean nothing came this time.
        open = got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
    }
    if (extra_fd_ >= 0 && fds[1].revents) {
        const ssize_t got = read(extra_fd_, buf, sizeof buf);
        if (got > 0) extra_->append(buf, static_cast<size_t>(got)), open = true;
    }
    return open;
}

bool PtyTerminal::output_until(const std::string& text, size_t from, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() >= end) return false;
        // A closed terminal brings no more text, so this gives up before the deadline.
        if (!pump(std::min(ms_left(end), 50))) return false;
    }
    return true;
}

void PtyTerminal::settle(int quiet_ms) {
    for (;;) {
        const size_t before = output_.size();
        const auto end = Clock::now() + std::chrono::milliseconds(quiet_ms);
        // Each round runs its full time even if bytes come early, and any growth of output_ starts
        // another. Bytes from the extra descriptor do not count.
        while (Clock::now() < end && pump(ms_left(end))) {
        }
        if (output_.size() == before) return;
    }
}

int PtyTerminal::wait_exit(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (reaped_ || waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            // The child's last output may still be in the terminal after its end. The rounds are
            // limited, to about two seconds of waiting, because a process it left behind can hold
            // the terminal open.
            for (int i = 0; i < 100 && pump(20); ++i) {
            }
            return status_;
        }
        if (Clock::now() >= end) return -1;
        // After the terminal closes, pump() returns at once; the short sleep keeps the loop from
        // spinning until waitpid sees the end.
        if (!pump(std::min(ms_left(end), 20))) usleep(1000);
    }
}

int PtyTerminal::wait_exit_unread(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (reaped_ || waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            return status_;
        }
        if (Clock::now() >= end) return -1;
        usleep(2000);
    }
}

::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << testing::PrintToString(piece) << " does not follow at " << at << " in "
                   << testing::PrintToString(text);
        // Pieces may not overlap: "ab" then "ba" fails in "aba", as the second search starts at 2.
        at = found + piece.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace hs::test
