/*
 * Reads a file whole, stamps its version and locks it, in three helpers that do not call one
 * another. Reading goes through the caller's file layer, while the stamp asks the system directly.
 */
#include "platform/files/state_file.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace hs {

ssize_t read_whole_file(FileLayer& files, const char* path, char* buffer, size_t cap) {
    const int fd = files.open_read(path);
    if (fd < 0) return -1;
    size_t length = 0;
    int err = 0;
    for (;;) {
        // One byte more than the buffer holds tells a file too large.
        char beyond;
        // With cap 4, a 5-byte file puts its fifth byte in beyond and gives EFBIG; a 4-byte file
        // meets its end there and passes.
        const bool full = length == cap;
        const ssize_t n =
            full ? files.read(fd, &beyond, 1) : files.read(fd, buffer + length, cap - length);
        if (n < 0) err = errno != 0 ? errno : EIO;
        if (n > 0 && full) err = EFBIG;
        if (n <= 0 || err != 0) break;
        length += static_cast<size_t>(n);
    }
    // Closing may change errno, so the read's error waits in err.
    files.close(fd);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return static_cast<ssize_t>(length);
}

FileStamp file_stamp(const char* path) {
    FileStamp stamp;
    struct stat st;
    // A failed stat leaves the default stamp, so two missing files compare equal.
    if (::stat(path, &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified_ns =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

StateFileLock::StateFileLock(const char* path, int wait_ms) {
    char lock_path[PATH_MAX];
    if (std::snprintf(lock_path, sizeof lock_path, "%s.lock", path) <
        static_cast<int>(sizeof lock_path))
        lock_.take_made(lock_path, wait_ms);
}

}  // namespace hs
