#include "platform/terminal/curses_writes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include "platform/terminal/output_buffer.h"

namespace hs {

namespace {

// Plain values, so that the write below stays safe to call from a signal
// handler (the wake-up pipe's write comes through it).
int captured_fd = -1;
OutputBuffer* capture = nullptr;

}  // namespace

void capture_writes(int fd, OutputBuffer* into) {
    capture = into;
    captured_fd = into ? fd : -1;
}

}  // namespace hs

// Every write of the process, the C library's own aside (it calls its
// internal one), comes here first.
extern "C" ssize_t write(int fd, const void* bytes, size_t len) {
    if (fd >= 0 && fd == hs::captured_fd) {
        hs::capture->add(static_cast<const char*>(bytes), len);
        return static_cast<ssize_t>(len);
    }
    return syscall(SYS_write, fd, bytes, len);
}
