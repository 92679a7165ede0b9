/*
 * Copies bytes into a fixed array that goes to the sink when a further byte finds it full, or at
 * send().
 */
#include "platform/terminal/output_buffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/curses_writes.h"

namespace hs {

OutputBuffer::~OutputBuffer() {
    close();
}

bool OutputBuffer::open() {
    if (file_) return true;
    // Nothing is ever written to it: any file that is there does. Closed on
    // exec, so that no command inherits it.
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    file_ = fdopen(fd, "w");
    if (!file_) {
        // close() may change errno, which the caller reads for the reason.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    capture_writes(fileno(file_), this);
    return true;
}

void OutputBuffer::close() {
    if (!file_) return;
    // The catching ends first: once closed, the descriptor's number may go to another file.
    capture_writes(-1, nullptr);
    std::fclose(file_);
    file_ = nullptr;
    // Bytes not yet sent are dropped, not handed over.
    len_ = 0;
}

size_t OutputBuffer::room() {
    if (len_ == kCapacity) hand_over();
    return kCapacity - len_;
}

void OutputBuffer::hand_over() {
    if (len_ == 0) return;
    const size_t n = len_;
    len_ = 0;
    sink_(owner_, bytes_, n);
}

void OutputBuffer::add(const char* bytes, size_t len) {
    while (len > 0) {
        // Never 0, so the loop always advances: with 65530 bytes held, adding 10 copies 6, hands
        // over 65536, then copies 4.
        size_t n = room();
        if (n > len) n = len;
        std::memcpy(bytes_ + len_, bytes, n);
        len_ += n;
        bytes += n;
        len -= n;
    }
}

void OutputBuffer::send() {
    hand_over();
}

}  // namespace hs
