#include "platform/terminal/output_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hs {

namespace {

// A file size limit (ulimit -f) below this would cut a screenful short in
// the memory file, which is a file like any other.
constexpr rlim_t kLeastFileSizeLimit = 1024 * 1024;

bool file_size_limited() {
    struct rlimit limit;
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           limit.rlim_cur < kLeastFileSizeLimit;
}

}  // namespace

OutputBuffer::~OutputBuffer() {
    close();
}

bool OutputBuffer::open() {
    if (file_) return true;
    if (file_size_limited()) return true;
    // Closed on exec: no command inherits it.
    fd_ = memfd_create("hopscotter-curses", MFD_CLOEXEC);
    if (fd_ >= 0) {
        file_ = fdopen(fd_, "w");
        if (!file_) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            errno = error;
            return false;
        }
        return true;
    }
    // A system without memory files: an unnamed temporary file does the same.
    file_ = std::tmpfile();
    if (!file_) return false;
    fd_ = fileno(file_);
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    return true;
}

void OutputBuffer::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    fd_ = -1;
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

void OutputBuffer::take_curses_output() {
    if (fd_ < 0) return;
    const off_t written = lseek(fd_, 0, SEEK_CUR);
    if (written <= 0) return;
    off_t at = 0;
    while (at < written) {
        size_t n = room();
        if (static_cast<off_t>(n) > written - at) n = static_cast<size_t>(written - at);
        const ssize_t r = pread(fd_, bytes_ + len_, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        len_ += static_cast<size_t>(r);
        at += r;
    }
    // curses writes at the file's offset: from the start again, over what
    // has been taken.
    lseek(fd_, 0, SEEK_SET);
}

void OutputBuffer::add(const char* bytes, size_t len) {
    take_curses_output();
    while (len > 0) {
        size_t n = room();
        if (n > len) n = len;
        std::memcpy(bytes_ + len_, bytes, n);
        len_ += n;
        bytes += n;
        len -= n;
    }
    // curses writes to the terminal itself: nothing may wait behind it.
    if (!file_) hand_over();
}

void OutputBuffer::send() {
    take_curses_output();
    hand_over();
}

void OutputBuffer::drop_curses_output() {
    if (fd_ >= 0) lseek(fd_, 0, SEEK_SET);
}

void OutputBuffer::drop() {
    len_ = 0;
    drop_curses_output();
}

}  // namespace hs
