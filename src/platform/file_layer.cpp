#include "platform/file_layer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace hs {

int FileLayer::open_read(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

ssize_t FileLayer::read(int fd, void* buffer, size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int FileLayer::create_temp(char* path_template, unsigned mode) {
    const int fd = ::mkostemp(path_template, O_CLOEXEC);
    if (fd >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        ::close(fd);
        ::unlink(path_template);
        return -1;
    }
    return fd;
}

int FileLayer::create_exclusive(const char* path, unsigned mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

ssize_t FileLayer::write(int fd, const void* data, size_t size) {
    ssize_t n;
    do n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int FileLayer::sync(int fd) {
    return ::fsync(fd);
}
int FileLayer::close(int fd) {
    return ::close(fd);
}
int FileLayer::rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int FileLayer::unlink(const char* path) {
    return ::unlink(path);
}

int FileLayer::sync_directory(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc;
}

bool FileLayer::exists(const char* path, unsigned* mode) {
    struct stat st;
    if (::stat(path, &st) != 0) return false;
    if (mode) *mode = st.st_mode & 07777;
    return true;
}

bool FileLayer::writable(const char* path) {
    return ::access(path, W_OK) == 0;
}

bool FileLayer::write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

FileLayer& system_file_layer() {
    static FileLayer layer;
    return layer;
}

}  // namespace hs
