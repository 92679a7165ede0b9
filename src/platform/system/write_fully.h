// Writing a whole buffer to a descriptor: a write may take less than it is
// given, or be cut short by a signal, and the rest must still go.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace hs {

// Writes the size bytes at data through write, called with the bytes still
// to go and their count and answering as write(2) does, until all are taken.
// False when a write fails (errno says why; one that takes nothing counts as
// EIO).
template <typename Write>
bool write_fully_through(Write&& write, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The same through the system's write on fd.
bool write_fully(int fd, const void* data, size_t size);

}  // namespace hs
