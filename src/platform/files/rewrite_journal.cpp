#include "platform/files/rewrite_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/directory_names.h"
#include "platform/files/file_layer.h"
#include "platform/files/file_lock.h"
#include "platform/files/paths.h"
#include "platform/files/state_directory.h"

namespace hs {

namespace {

// What the name of a safety copy says.
struct CopyName {
    uint64_t device = 0, inode = 0, path_sum = 0, size = 0, checksum = 0;
    long pid = 0;
    char host[40] = {};
};

uint64_t path_checksum(const char* path) {
    Checksum sum;
    sum.add(path, std::strlen(path));
    return sum.value();
}

// "rewrite-DEVICE-INODE-PATHSUM-": the start of every copy's name for one
// file, whatever rewrite it is of.
void name_start(char* out, size_t cap, uint64_t device, uint64_t inode, uint64_t path_sum) {
    std::snprintf(out, cap, "rewrite-%" PRIu64 "-%" PRIu64 "-%016" PRIx64 "-", device, inode,
                  path_sum);
}

// Takes a number in the base (10 or 16) at p, which the separator ends,
// and moves p past the separator.
bool take_number(const char*& p, int base, char separator, uint64_t* out) {
    const unsigned char first = static_cast<unsigned char>(*p);
    if (!(base == 16 ? std::isxdigit(first) : std::isdigit(first))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(p, &end, base);
    if (errno != 0 || *end != separator) return false;
    *out = value;
    p = end + 1;
    return true;
}

bool read_name(const char* name, CopyName* n) {
    constexpr char kStart[] = "rewrite-";
    if (std::strncmp(name, kStart, sizeof kStart - 1) != 0) return false;
    const char* p = name + sizeof kStart - 1;
    uint64_t pid = 0;
    if (!take_number(p, 10, '-', &n->device) || !take_number(p, 10, '-', &n->inode) ||
        !take_number(p, 16, '-', &n->path_sum) || !take_number(p, 10, '-', &n->size) ||
        !take_number(p, 16, '-', &n->checksum) || !take_number(p, 10, '.', &pid))
        return false;
    n->pid = static_cast<long>(pid);
    // The host as the temporary files of saves carry it.
    const size_t length = std::strlen(p);
    if (length == 0 || length >= sizeof n->host) return false;
    for (const char* c = p; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-') return false;
    std::memcpy(n->host, p, length + 1);
    return true;
}

// The directory of the user's own in a spare directory ($TMPDIR, /tmp):
// hopscotter-UID, made (mode 0700) when make is set. Only a directory that
// is the user's and no one else's counts, never a link or a directory
// someone else made there first. Looking for copies there costs one look
// at a name, not a listing of all of /tmp.
bool private_spare(const char* spare, char* out, size_t cap, bool make) {
    char name[32];
    std::snprintf(name, sizeof name, "hopscotter-%u", static_cast<unsigned>(::geteuid()));
    if (!join_path(out, cap, spare, name)) return false;
    if (make && !make_private_directory(out)) return false;
    struct stat st;
    if (::lstat(out, &st) != 0) return false;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return true;
    // Not the mkdir's "File exists": the place is there, but not the user's.
    errno = EACCES;
    return false;
}

// The places a copy may lie, in the order they are tried: the state
// directory, then the user's own directories in $TMPDIR and /tmp. With make
// set, a place is made when it is tried (made), so that a copy the state
// directory takes leaves nothing in the others; otherwise each counts only
// when it is there.
class CopyPlaces {
  public:
    explicit CopyPlaces(bool make) : make_(make) { count_ = 1 + spare_directories(spare_names_); }
    int count() const { return count_; }
    // The place i, or null when it cannot serve.
    const char* place(int i) {
        if (i == 0)
            return (make_ ? make_state_directory(path_[0], sizeof path_[0])
                          : state_directory(path_[0], sizeof path_[0]))
                       ? path_[0]
                       : nullptr;
        return private_spare(spare_names_[i - 1], path_[i], sizeof path_[i], make_) ? path_[i]
                                                                                    : nullptr;
    }

  private:
    bool make_;
    const char* spare_names_[2] = {};
    int count_ = 0;
    char path_[3][PATH_MAX] = {};
};

// Calls each(directory, name) for every copy in the places whose name
// begins with start.
template <typename Each>
void for_each_copy(bool make, const char* start, const Each& each) {
    CopyPlaces where(make);
    const size_t length = std::strlen(start);
    for (int i = 0; i < where.count(); ++i)
        if (const char* place = where.place(i))
            for_each_name(place, [&](const char* name) {
                if (std::strncmp(name, start, length) == 0) each(place, name);
            });
}

// The copy goes, and its going lasts. The user's own directory in a spare
// directory goes with its last copy.
void remove_copy(FileLayer& files, const char* copy) {
    files.unlink(copy);
    char directory[PATH_MAX];
    const char* name = nullptr;
    if (split_path(copy, directory, sizeof directory, &name)) {
        files.sync_directory(directory);
        const char* base = std::strrchr(directory, '/');
        if (base && std::strncmp(base + 1, "hopscotter-", 11) == 0) ::rmdir(directory);
    }
}

// Whether the writer named by the copy may still run: a process of this
// host that is there, or one of another host, which cannot be asked.
bool writer_may_run(const CopyName& n) {
    return !writer_gone(n.host, std::strlen(n.host), n.pid);
}

// Opens the user's own safety copy of the file, the first found. Its
// descriptor, with its path in copy and its name read, or -1.
int open_copy(uint64_t device, uint64_t inode, const char* path, char* copy, size_t cap,
              CopyName* n) {
    char start[96];
    name_start(start, sizeof start, device, inode, path_checksum(path));
    int found = -1;
    for_each_copy(false, start, [&](const char* directory, const char* name) {
        if (found >= 0 || !read_name(name, n)) return;
        if (!join_path(copy, cap, directory, name)) return;
        const int fd = ::open(copy, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            found = fd;
        else
            ::close(fd);
    });
    return found;
}

// Completes the rewrite of the file from the copy, once the copy shows
// itself whole and the file is not its contents already; the copy goes in
// either case.
RewriteRecovery complete(FileLayer& files, const char* path, int copy_fd, const char* copy,
                         const CopyName& n) {
    uint64_t size = 0, checksum = 0;
    // A copy that cannot be read to its end may still be the only whole
    // version there is: it stays, and the file is not taken as it is.
    if (!files.sum_to_end(copy_fd, &size, &checksum)) return RewriteRecovery::kFailed;
    if (size != n.size || checksum != n.checksum) {
        // Its writer was killed before the file was touched.
        remove_copy(files, copy);
        return RewriteRecovery::kNone;
    }
    FileIdentity now;
    if (files.identify(path, &now) && now.size == n.size && now.checksum == n.checksum) {
        // Killed once the file was on disk, before the copy went.
        remove_copy(files, copy);
        return RewriteRecovery::kNone;
    }
    const int fd = files.open_write(path);
    if (fd < 0) return RewriteRecovery::kFailed;
    if (::lseek(copy_fd, 0, SEEK_SET) < 0 || files.reserve(fd, n.size) != 0) {
        const int err = errno;
        files.close(fd);
        errno = err;
        return RewriteRecovery::kFailed;
    }
    if (!files.copy_durably(copy_fd, fd, path, true)) return RewriteRecovery::kFailed;
    remove_copy(files, copy);
    return RewriteRecovery::kCompleted;
}

}  // namespace

bool RewriteJournal::write(FileLayer& files, const char* path, uint64_t device, uint64_t inode,
                           const void* data, size_t size) {
    path_[0] = '\0';
    Checksum sum;
    sum.add(data, size);
    char start[96], name[256];
    name_start(start, sizeof start, device, inode, path_checksum(path));
    std::snprintf(name, sizeof name, "%s%zu-%016" PRIx64 "-%ld.%s", start, size, sum.value(),
                  static_cast<long>(::getpid()), temporary_host_tag());
    CopyPlaces where(true);
    int err = ENOENT;
    for (int i = 0; i < where.count(); ++i) {
        const char* place = where.place(i);
        if (!place) {
            err = errno;
            continue;
        }
        if (!join_path(path_, sizeof path_, place, name)) {
            err = ENAMETOOLONG;
            continue;
        }
        const int fd = files.create_private(path_);
        if (fd < 0) {
            err = errno;
            continue;
        }
        if (!files.write_durably(fd, path_, data, size)) {
            err = errno;
            continue;
        }
        // The copy's name must last as well as its bytes.
        if (!files.names_last(place)) {
            err = errno;
            files.unlink(path_);
            continue;
        }
        // The writer holds the file: copies of earlier rewrites are of
        // writers gone, and this one supersedes them.
        for_each_copy(false, start, [&](const char* directory, const char* other) {
            char stale[PATH_MAX];
            if (std::strcmp(other, name) != 0 && join_path(stale, sizeof stale, directory, other))
                files.unlink(stale);
        });
        return true;
    }
    path_[0] = '\0';
    errno = err;
    return false;
}

void RewriteJournal::remove(FileLayer& files) {
    if (!path_[0]) return;
    remove_copy(files, path_);
    path_[0] = '\0';
}

RewriteRecovery finish_interrupted_rewrite(FileLayer& files, const char* path, char* copy,
                                           size_t cap) {
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return RewriteRecovery::kNone;
    CopyName n;
    const int copy_fd = open_copy(st.st_dev, st.st_ino, path, copy, cap, &n);
    if (copy_fd < 0) return RewriteRecovery::kNone;
    // The writer holds its lock on the file until the rewrite is on disk;
    // the one sought here is held until the rewrite is completed. It is
    // taken on a descriptor for reading, which any file that can be read
    // gives.
    RewriteRecovery result = RewriteRecovery::kFailed;
    const int fd = files.open_read(path);
    if (fd >= 0) {
        const LockOutcome lock = lock_descriptor(fd, true, kLockHolderWaitMs);
        struct stat now;
        if (lock == LockOutcome::kBusy || (lock == LockOutcome::kUnavailable && writer_may_run(n)))
            result = RewriteRecovery::kBusy;
        else if (::fstat(copy_fd, &now) != 0 || now.st_nlink == 0)
            result = RewriteRecovery::kNone;  // the writer finished meanwhile
        else
            result = complete(files, path, copy_fd, copy, n);
    }
    const int err = errno;
    if (fd >= 0) files.close(fd);
    ::close(copy_fd);
    errno = err;
    return result;
}

}  // namespace hs
