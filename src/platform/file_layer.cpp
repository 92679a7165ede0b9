/*
 * Wraps the POSIX file calls in virtual methods and builds durable writing and atomic replacement
 * on top of them. The composite methods call the class's own write, sync, close, rename and unlink
 * without "::", so an override in a derived class takes effect inside them too. Replacement runs
 * in a fixed order: create a temporary file, write it, flush it, close it, rename it over the
 * target, flush the directory.
 */
#include "platform/file_layer.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // mkostemp creates the file with mode 0600; fchmod then sets the exact bits, which the umask
    // does not cut down as it does a mode given to open.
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
    // The mask drops the file type bits that st_mode also carries.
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
        // Zero counts as failure too, since retrying without progress could loop forever. After a
        // short write of 6 bytes out of 10, p moves on 6 and the last 4 are tried next.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileLayer::write_durably(int fd, const char* path, const void* data, size_t size) {
    // Each step runs whatever the one before gave: the file is closed in
    // any case, and a failure anywhere counts.
    bool ok = write_all(fd, data, size);
    // The call stands left of && so that it runs even when ok is already false.
    ok = sync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path);
    return ok;
}

bool FileLayer::replace_file(const char* path, const void* data, size_t size, unsigned mode,
                             void (*after_create)(void*), void* data_for_hook) {
    char directory[PATH_MAX];
    if (std::snprintf(directory, sizeof directory, "%s", path) >=
        static_cast<int>(sizeof directory))
        return false;
    char* slash = std::strrchr(directory, '/');
    // A path without a slash is refused, so the strrchr for name below cannot return null.
    if (!slash) return false;
    // For "/data" the slash is itself the directory and must stay; "/a/data" is cut to "/a".
    if (slash == directory)
        slash[1] = '\0';
    else
        *slash = '\0';
    const char* name = std::strrchr(path, '/') + 1;
    char temp[PATH_MAX];
    // The root becomes an empty prefix, giving "/.data.XXXXXX" rather than a double slash. Staying
    // in the target's directory lets rename work, as it cannot cross file systems.
    if (std::snprintf(temp, sizeof temp, "%s/.%s.XXXXXX",
                      std::strcmp(directory, "/") ? directory : "",
                      name) >= static_cast<int>(sizeof temp))
        return false;
    const int fd = create_temp(temp, mode);
    if (fd < 0) return false;
    if (after_create) after_create(data_for_hook);
    if (!write_durably(fd, temp, data, size)) return false;
    if (rename(temp, path) != 0) {
        unlink(temp);
        return false;
    }
    sync_directory(directory);
    return true;
}

FileLayer& system_file_layer() {
    static FileLayer layer;
    return layer;
}

}  // namespace hs
