/*
 * Runs a child on a pseudo-terminal and times its output from the master end. spawn fills master_
 * and pid_, which the other methods work on, so it has to come first. send writes keys and passes
 * its start time to read_answer, the loop that polls and reads the terminal; wait_exit calls the
 * same loop to drain output while it waits. reaped_ records that the exit status has been
 * collected, which keeps the destructor from signalling a pid the system may have given to another
 * process.
 */
#include "pty_session.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

double now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

PtySession::~PtySession() {
    if (pid_ > 0 && !reaped_) {
        // The kill comes first because this waitpid blocks until the child has ended.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

double PtySession::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& dir, int rows, int cols) {
    // Everything the child needs is prepared before the fork, so the child
    // only changes directory and execs.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    const double t0 = now_us();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return -1;
    if (pid_ == 0) {
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice. wait_exit hands back 126 (chdir failed) or 127 (exec
        // failed) like a status of the program itself.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return t0;
}

Answer PtySession::read_answer(double since_us, int quiet_ms, int limit_ms) {
    Answer a;
    const double deadline = since_us + limit_ms * 1000.0;
    char buffer[65536];
    for (;;) {
        const double now = now_us();
        if (now >= deadline) break;
        int wait_ms = quiet_ms;
        const double left_ms = (deadline - now) / 1000.0;
        // The cast drops the fraction, so one is added: 0.4 ms left gives a wait of 1 ms, not a
        // poll that returns at once.
        if (left_ms < wait_ms) wait_ms = static_cast<int>(left_ms) + 1;
        pollfd p{master_, POLLIN, 0};
        const int r = poll(&p, 1, wait_ms);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) break;  // quiet for quiet_ms: the answer is complete
        const ssize_t n = read(master_, buffer, sizeof buffer);
        const double t = now_us();
        if (n > 0) {
            a.bytes.append(buffer, static_cast<size_t>(n));
            // Overwritten at each read, so the final figure belongs to the last bytes and leaves
            // out the quiet wait after them.
            a.latency_us = t - since_us;
            if (answers_) answer_queries(std::string(buffer, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO (or 0): the slave side is closed, the program has gone.
        a.ended = true;
        break;
    }
    return a;
}

// The program sends both queries in one write, so one read holds them.
void PtySession::answer_queries(const std::string& bytes) {
    std::string reply;
    if (bytes.find("\033[?u") != std::string::npos) reply += "\033[?0u";
    if (bytes.find("\033[c") != std::string::npos) reply += "\033[?62;22c";
    if (!reply.empty() && write(master_, reply.data(), reply.size()) < 0) answers_ = false;
}

Answer PtySession::send(const std::string& keys, int quiet_ms, int limit_ms) {
    // Taken before the write, so the latency includes the time spent handing over the keys.
    const double t0 = now_us();
    size_t off = 0;
    while (off < keys.size()) {
        const ssize_t n = write(master_, keys.data() + off, keys.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        off += static_cast<size_t>(n);
    }
    return read_answer(t0, quiet_ms, limit_ms);
}

long PtySession::peak_rss_kib() const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid_));
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

int PtySession::wait_exit(int limit_ms) {
    // The status can be collected from the system only once, so later calls get the stored one.
    if (reaped_) return status_;
    const double deadline = now_us() + limit_ms * 1000.0;
    int st = 0;
    for (;;) {
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) break;
        if (now_us() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        // Keep the terminal drained so the program never blocks on output.
        if (read_answer(now_us(), 5, 5).ended) usleep(1000);
    }
    reaped_ = true;
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

}  // namespace bench
