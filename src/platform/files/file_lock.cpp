/*
 * Polls flock without blocking until a deadline. Both ways to take a lock first drop the one held,
 * then hand a new descriptor to hold, which keeps it only once lock_descriptor has the lock, so an
 * open fd_ means a held lock.
 */
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/monotonic_clock.h"

namespace hs {

LockOutcome lock_descriptor(int fd, bool exclusive, int wait_ms, void (*waiting)(void* data),
                            void* data) {
    const struct timespec start = monotonic_now();
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // Short naps at first, for a holder that is about to let go; longer ones
    // later, so that a long wait costs little.
    int32_t nap_ms = 1;
    for (;;) {
        if (::flock(fd, operation) == 0) return LockOutcome::kTaken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockOutcome::kUnavailable;
        // Looked at only after a failed try, so a wait_ms of 0 still tries once.
        const int32_t left = wait_ms - ms_since(start);
        if (left <= 0) {
            errno = EWOULDBLOCK;
            return LockOutcome::kBusy;
        }
        if (waiting) waiting(data);
        // Naps run 1, 2, 4 up to 32 ms, cut to the time left so that a last try falls at the
        // deadline.
        sleep_ms(nap_ms < left ? nap_ms : left);
        if (nap_ms < 32) nap_ms *= 2;
    }
}

LockOutcome FileLock::take(const char* path, int wait_ms, void (*waiting)(void* data), void* data) {
    release();
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, which wait_ms would not limit.
    return hold(::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), wait_ms, waiting, data);
}

LockOutcome FileLock::take_made(const char* path, int wait_ms) {
    release();
    return hold(::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600), wait_ms, nullptr,
                nullptr);
}

LockOutcome FileLock::hold(int fd, int wait_ms, void (*waiting)(void* data), void* data) {
    if (fd < 0) return LockOutcome::kUnavailable;
    const LockOutcome outcome = lock_descriptor(fd, true, wait_ms, waiting, data);
    if (outcome != LockOutcome::kTaken) {
        // close may change errno, which tells the caller why the lock failed.
        const int err = errno;
        ::close(fd);
        errno = err;
        return outcome;
    }
    fd_ = fd;
    return outcome;
}

void FileLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with it
    fd_ = -1;
}

}  // namespace hs
