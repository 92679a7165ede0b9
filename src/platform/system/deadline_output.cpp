#include "platform/system/deadline_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/monotonic_clock.h"
#include "platform/system/write_fully.h"

namespace hs {

namespace {

// A descriptor of the program's own for writing to what to leads to,
// without blocking: a terminal, a FIFO or a pipe opened anew. -1 for
// anything else (a regular file, which takes what it is given at once, or
// what cannot be opened again).
int own_unblocked(int to) {
    struct stat st;
    if (fstat(to, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return -1;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", to);
    return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Writes the bytes to fd, waiting for room only until the deadline. Where
// fd blocks (no descriptor of our own could be had), a write goes only once
// the reader has room, and a small one at a time.
bool write_until(int fd, bool blocks, const char* p, size_t n, const struct timespec& since,
                 int32_t within_ms) {
    while (n > 0) {
        const int32_t left = within_ms - ms_since(since);
        if (left <= 0) return false;
        struct pollfd room = {fd, POLLOUT, 0};
        if (poll(&room, 1, left) <= 0) continue;  // the deadline, or a signal: look again
        if (room.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        const ssize_t r = write(fd, p, blocks && n > 256 ? 256 : n);
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

GatheredOutput::GatheredOutput() : fd_(memfd_create("hopscotter-way-out", MFD_CLOEXEC)) {}

GatheredOutput::~GatheredOutput() {
    if (fd_ >= 0) close(fd_);
}

bool GatheredOutput::send(int to, const struct timespec& since, int32_t within_ms) const {
    if (fd_ < 0) return true;
    struct stat st;
    const bool regular = fstat(to, &st) == 0 && S_ISREG(st.st_mode);
    const int own = regular ? -1 : own_unblocked(to);
    bool all = true;
    char piece[4096];
    ssize_t n;
    for (off_t at = 0; all && (n = pread(fd_, piece, sizeof piece, at)) > 0; at += n) {
        const size_t size = static_cast<size_t>(n);
        all = regular    ? write_fully(to, piece, size)
              : own >= 0 ? write_until(own, false, piece, size, since, within_ms)
                         : write_until(to, true, piece, size, since, within_ms);
    }
    if (own >= 0) close(own);
    return all;
}

StandardOutputGathered::StandardOutputGathered(const GatheredOutput& into) {
    if (into.fd() < 0) return;
    fflush(stdout);
    was_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (was_ >= 0) dup2(into.fd(), STDOUT_FILENO);
}

StandardOutputGathered::~StandardOutputGathered() {
    if (was_ < 0) return;
    fflush(stdout);
    dup2(was_, STDOUT_FILENO);
    close(was_);
}

}  // namespace hs
