#include "platform/files/file_layer.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/directory_names.h"
#include "platform/files/paths.h"
#include "platform/files/rewrite_journal.h"
#include "platform/system/settings.h"
#include "platform/system/write_fully.h"

namespace hs {

namespace {

// The reason for a file that cannot serve as a data file, once it is open
// or its open failed: a directory says so itself, anything else that is no
// regular file gets the reason of its own.
int reason_for_kind(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : kNotRegularFile;
}

// The reason of the call that just failed. A layer standing in for the
// system may fail without one; the failure must still count as one.
int failure() {
    return errno != 0 ? errno : EIO;
}

// Keeps fd, opened without blocking, when it is a regular file, and then
// makes it block again; closes it otherwise, errno saying why.
bool only_regular(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = reason_for_kind(st.st_mode);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

}  // namespace

// Letters, digits and '-' of the host's name, at most 32 of them.
const char* temporary_host_tag() {
    static char tag[33] = "";
    if (tag[0] == '\0') {
        struct utsname u;
        size_t n = 0;
        if (uname(&u) == 0)
            for (const char* p = u.nodename; *p && n < sizeof tag - 1; ++p)
                if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                    (*p >= '0' && *p <= '9') || *p == '-')
                    tag[n++] = *p;
        if (n == 0) tag[n++] = '-';
        tag[n] = '\0';
    }
    return tag;
}

bool writer_gone(const char* host, size_t host_length, long pid) {
    const char* ours = temporary_host_tag();
    if (host_length != std::strlen(ours) || std::strncmp(host, ours, host_length) != 0)
        return false;
    if (static_cast<pid_t>(pid) == ::getpid()) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

namespace {

// The temporary file of a save of name: ".NAME.saving.PID.HOST." and the
// six characters mkstemp puts in place of XXXXXX.
constexpr const char* kSavingMark = ".saving.";
constexpr size_t kRandomPart = 6;

// Whether an entry of the directory is a temporary file of a save of name
// that was killed: named by a process of this host that is gone. A process
// that still runs, or that may not be asked, is taken to be saving still.
bool stale_temporary(const char* entry, const char* name) {
    const size_t name_len = std::strlen(name);
    if (entry[0] != '.' || std::strncmp(entry + 1, name, name_len) != 0) return false;
    const char* p = entry + 1 + name_len;
    if (std::strncmp(p, kSavingMark, std::strlen(kSavingMark)) != 0) return false;
    p += std::strlen(kSavingMark);
    long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid < 1000000000L) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '.' || pid <= 0) return false;
    const char* host = p + 1;
    const char* last_dot = std::strrchr(host, '.');
    if (!last_dot || std::strlen(last_dot + 1) != kRandomPart) return false;
    return writer_gone(host, static_cast<size_t>(last_dot - host), pid);
}

// The file's identity from an open descriptor, with the checksum of what
// was written to it.
FileIdentity identity_of(int fd, const void* data, size_t size) {
    FileIdentity id = identify_open_file(fd);
    if (!id.known) return id;
    Checksum sum;
    sum.add(data, size);
    id.size = size;
    id.checksum = sum.value();
    return id;
}

}  // namespace

int open_emptied(const char* path, bool only_own) {
    // Without blocking, as open_read: a FIFO would wait for a reader.
    const int fd =
        ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A FIFO that nobody reads, or a socket.
        if (errno == ENXIO) errno = kNotRegularFile;
        return -1;
    }
    if (!only_regular(fd)) return -1;
    int err = 0;
    if (only_own) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            err = errno;
        else if (st.st_uid != ::geteuid())
            err = EACCES;
    }
    if (err == 0 && ::ftruncate(fd, 0) != 0) err = errno;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

const char* describe_error(int error) {
    if (error == kNotRegularFile) return "Not a regular file";
    static_assert(kLockHolderWaitMs == 3000, "the text says how long the wait was");
    if (error == kLockedByAnother) return "another program has kept it locked for 3 seconds";
    if (error == 0) return "Unknown error";
    return std::strerror(error);
}

void Checksum::add(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = value_;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    value_ = h;
}

int FileLayer::open_read(const char* path) {
    // Without blocking: a FIFO would wait for a writer, a terminal for a
    // carrier; and never as the controlling terminal.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        const int err = errno;
        errno = ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) ? reason_for_kind(st.st_mode) : err;
        return -1;
    }
    if (!only_regular(fd)) return -1;
    return fd;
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
        const int err = errno;
        ::close(fd);
        ::unlink(path_template);
        errno = err;
        return -1;
    }
    return fd;
}

int FileLayer::create_exclusive(const char* path, unsigned mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

int FileLayer::open_write(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !only_regular(fd)) return -1;
    return fd;
}

int FileLayer::create_private(const char* path) {
    return open_emptied(path, true);
}

ssize_t FileLayer::write(int fd, const void* data, size_t size) {
    ssize_t n;
    do n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int FileLayer::reserve(int fd, size_t size) {
    // A file size limit would stop the write halfway, as a full disk does.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        errno = EFBIG;
        return -1;
    }
    // The blocks are taken beyond the end, without changing the file.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : -1;
}

int FileLayer::truncate(int fd, size_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size));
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
    return write_fully_through([&](const char* p, size_t n) { return write(fd, p, n); }, data,
                               size);
}

bool FileLayer::write_durably(int fd, const char* path, const void* data, size_t size,
                              const DurableWrite& how) {
    // Each step runs whatever the one before gave: the file is closed in
    // any case, and a failure anywhere counts, with its reason.
    int err = how.failed;
    if (err == 0 && (!write_all(fd, data, size) ||
                     (how.in_place && truncate(fd, how.written_before + size) != 0)))
        err = failure();
    if (how.progress) how.progress->step();
    if (sync(fd) != 0 && err == 0) err = failure();
    if (how.written) *how.written = identity_of(fd, data, size);
    if (close(fd) != 0 && err == 0) err = failure();
    if (how.progress) how.progress->step();
    if (err == 0) return true;
    if (!how.in_place) unlink(path);
    errno = err;
    return false;
}

bool FileLayer::copy_durably(int from_fd, int fd, const char* path, bool in_place) {
    char buffer[16 * 1024];
    DurableWrite how{.in_place = in_place};
    for (;;) {
        const ssize_t n = read(from_fd, buffer, sizeof buffer);
        if (n < 0) how.failed = failure();
        if (n <= 0) break;
        if (!write_all(fd, buffer, static_cast<size_t>(n))) {
            how.failed = failure();
            break;
        }
        how.written_before += static_cast<size_t>(n);
    }
    return write_durably(fd, path, "", 0, how);
}

bool FileLayer::replace_file(const char* path, const void* data, size_t size, unsigned mode,
                             WriteProgress* progress, SaveOutcome* outcome) {
    SaveOutcome ignored;
    if (!outcome) outcome = &ignored;
    outcome->error = 0;
    outcome->in_place = false;
    outcome->renamed = false;
    outcome->written = FileIdentity{};
    outcome->safety_copy[0] = '\0';
    struct stat st;
    const bool exists = ::stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = outcome->error = reason_for_kind(st.st_mode);
        return false;
    }
    const bool keep_the_file =
        exists && (st.st_nlink > 1 || st.st_uid != ::geteuid() || st.st_gid != ::getegid());
    if (!keep_the_file) {
        bool no_new_files = false;
        if (replace_atomically(path, data, size, mode, progress, outcome, &no_new_files))
            return true;
        if (!exists || !no_new_files) return false;
    }
    return rewrite_in_place(path, data, size, progress, outcome);
}

int FileLayer::create_temporary_beside(const char* path, unsigned mode, char* temp, size_t cap,
                                       char* directory, size_t directory_cap) {
    const char* name = nullptr;
    if (!split_path(path, directory, directory_cap, &name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    remove_stale_temporaries(path);
    char temp_name[PATH_MAX];
    if (std::snprintf(temp_name, sizeof temp_name, ".%s%s%ld.%s.XXXXXX", name, kSavingMark,
                      static_cast<long>(::getpid()),
                      temporary_host_tag()) >= static_cast<int>(sizeof temp_name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (!join_path(temp, cap, directory, temp_name)) return -1;
    const int fd = create_temp(temp, mode);
    if (fd < 0) errno = failure();
    return fd;
}

bool FileLayer::replace_atomically(const char* path, const void* data, size_t size, unsigned mode,
                                   WriteProgress* progress, SaveOutcome* outcome,
                                   bool* no_new_files) {
    char directory[PATH_MAX], temp[PATH_MAX];
    const int fd =
        create_temporary_beside(path, mode, temp, sizeof temp, directory, sizeof directory);
    if (fd < 0) {
        outcome->error = errno;
        *no_new_files = outcome->error == EACCES || outcome->error == EPERM;
        return false;
    }
    if (progress) progress->started();
    FileIdentity written;
    if (!write_durably(fd, temp, data, size, {.progress = progress, .written = &written})) {
        outcome->error = errno;
        return false;
    }
    if (rename(temp, path) != 0) {
        const int err = failure();
        unlink(temp);
        errno = outcome->error = err;
        return false;
    }
    if (progress) progress->step();
    // A failure leaves the new file in place but not known to last, and the
    // save fails.
    if (!names_last(directory)) {
        errno = outcome->error = failure();
        outcome->renamed = true;
        return false;
    }
    outcome->written = written;
    return true;
}

bool FileLayer::create_file(const char* path, const void* data, size_t size, unsigned mode) {
    char directory[PATH_MAX], temp[PATH_MAX];
    const int fd =
        create_temporary_beside(path, mode, temp, sizeof temp, directory, sizeof directory);
    if (fd < 0 || !write_durably(fd, temp, data, size)) return false;
    if (rename_new(temp, path) != 0) {
        const int err = failure();
        unlink(temp);
        errno = err;
        return false;
    }
    return names_last(directory);
}

bool FileLayer::names_last(const char* directory) {
    // A directory that cannot be asked (one may write in it but not read it)
    // or a file system that cannot flush one is as good as it gets.
    return sync_directory(directory) == 0 || errno == EACCES || errno == EINVAL;
}

int FileLayer::rename_new(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system that cannot rename so: a second name for the file,
    // which is refused as well where one is there, and the first one goes.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

bool FileLayer::rewrite_in_place(const char* path, const void* data, size_t size,
                                 WriteProgress* progress, SaveOutcome* outcome) {
    const int fd = open_write(path);
    if (fd < 0) {
        outcome->error = failure();
        return false;
    }
    // Held until the journal has gone: another copy that rewrites the same
    // file (through another of its names), and a load that would complete
    // an unfinished rewrite, wait. The lock lasts as long as a descriptor
    // of the file stays open; the write below closes its own.
    const auto fail = [&](int err, int held) {
        close(fd);
        if (held >= 0) ::close(held);
        errno = outcome->error = err;
        return false;
    };
    const LockOutcome lock = lock_descriptor(fd, true, kLockHolderWaitMs);
    if (lock == LockOutcome::kBusy) return fail(kLockedByAnother, -1);
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (progress) progress->started();
    // The new contents, whole and on disk, before the file changes.
    const FileIdentity file = identify_open_file(fd);
    RewriteJournal journal;
    if (!file.known || !journal.write(*this, path, file.device, file.inode, data, size))
        return fail(failure(), held);
    if (progress) progress->step();
    if (reserve(fd, size) != 0) {
        const int err = failure();
        journal.remove(*this);
        return fail(err, held);
    }
    if (progress) progress->step();
    // From here on the file changes; a failure leaves the journal.
    FileIdentity written;
    const bool rewritten = write_durably(
        fd, path, data, size, {.in_place = true, .progress = progress, .written = &written});
    const int err = errno;
    if (rewritten) journal.remove(*this);
    if (held >= 0) ::close(held);
    if (!rewritten) {
        std::snprintf(outcome->safety_copy, sizeof outcome->safety_copy, "%s", journal.path());
        errno = outcome->error = err;
        return false;
    }
    outcome->in_place = true;
    outcome->written = written;
    return true;
}

bool FileLayer::identify(const char* path, FileIdentity* out, WriteProgress* progress) {
    *out = FileIdentity{};
    const int fd = open_read(path);
    if (fd < 0) return false;
    const FileIdentity opened = identify_open_file(fd);
    uint64_t size = 0, checksum = 0;
    const bool read_all = sum_to_end(fd, &size, &checksum, progress);
    const int err = errno;
    close(fd);
    if (!read_all) {
        errno = err;
        return false;
    }
    *out = opened;
    out->size = size;
    out->checksum = checksum;
    return true;
}

bool FileLayer::sum_to_end(int fd, uint64_t* size, uint64_t* checksum, WriteProgress* progress) {
    Checksum sum;
    uint64_t total = 0;
    char buffer[16 * 1024];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        sum.add(buffer, static_cast<size_t>(n));
        total += static_cast<uint64_t>(n);
        if (progress) progress->step();
    }
    *size = total;
    *checksum = sum.value();
    if (n == 0) return true;
    errno = failure();
    return false;
}

LockOutcome FileLayer::lock_directory(FileLock& lock, const char* path, WriteProgress* progress) {
    char directory[PATH_MAX];
    const char* name = nullptr;
    if (!split_path(path, directory, sizeof directory, &name)) {
        errno = ENAMETOOLONG;
        return LockOutcome::kUnavailable;
    }
    return lock.take(
        directory, kLockHolderWaitMs,
        [](void* data) {
            if (data) static_cast<WriteProgress*>(data)->step();
        },
        progress);
}

void FileLayer::remove_stale_temporaries(const char* path) {
    char directory[PATH_MAX];
    const char* name = nullptr;
    if (!split_path(path, directory, sizeof directory, &name)) return;
    for_each_name(directory, [&](const char* entry) {
        if (!stale_temporary(entry, name)) return;
        char stale[PATH_MAX];
        if (join_path(stale, sizeof stale, directory, entry)) unlink(stale);
    });
}

FileIdentity identify_open_file(int fd) {
    FileIdentity id;
    struct stat st;
    if (::fstat(fd, &st) != 0) return id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
}

FileLayer& system_file_layer() {
    static FileLayer layer;
    return layer;
}

int spare_directories(const char* out[2]) {
    int count = 0;
    // Read at each use, as the C library reads it for its own temporary files.
    const char* tmp = read_setting("TMPDIR");
    if (tmp && tmp[0] == '/' && std::strcmp(tmp, "/tmp") != 0) out[count++] = tmp;
    out[count++] = "/tmp";
    return count;
}

bool write_target(const char* path, char* out, size_t cap) {
    char current[PATH_MAX];
    if (std::snprintf(current, sizeof current, "%s", path) >= static_cast<int>(sizeof current)) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(current, &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current, target, sizeof target - 1);
        if (n < 0) return false;
        target[n] = '\0';
        if (target[0] == '/') {
            std::memcpy(current, target, static_cast<size_t>(n) + 1);
            continue;
        }
        char* slash = std::strrchr(current, '/');
        const size_t keep = slash ? static_cast<size_t>(slash - current) + 1 : 0;
        if (keep + static_cast<size_t>(n) + 1 > sizeof current) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(current + keep, target, static_cast<size_t>(n) + 1);
    }
    // The canonical form where the file or at least its directory exists.
    char real[PATH_MAX];
    if (::realpath(current, real)) {
        if (std::snprintf(out, cap, "%s", real) >= static_cast<int>(cap)) {
            errno = ENAMETOOLONG;
            return false;
        }
        return true;
    }
    char directory[PATH_MAX];
    const char* name = nullptr;
    if (split_path(current, directory, sizeof directory, &name) && ::realpath(directory, real))
        return join_path(out, cap, real, name);
    if (std::snprintf(out, cap, "%s", current) >= static_cast<int>(cap)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

}  // namespace hs
