#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace hs {

namespace {

// The reasons are the system's texts for these errors, fixed here so that the
// locale never translates them.
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kResultTooLarge = "Result too large";

// A root must leave room for the longest path below it, so that joining the
// two never overflows a host path.
constexpr size_t kRootMax = kHostPathMax - kDosPathMax - 1;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int drive_of_letter(char c) {
    return (c >= 'a' ? c - 'a' : c - 'A');
}

// Appends one CP437 name, converted to UTF-8, after a '/' unless the path is
// empty. False, with the path unchanged, when it does not fit.
bool append_name(char* path, size_t cap, const char* name, size_t name_len) {
    size_t len = std::strlen(path);
    const size_t start = len;
    if (len > 0) {
        if (len + 1 >= cap) return false;
        path[len++] = '/';
    }
    for (size_t i = 0; i < name_len; ++i) {
        const char one[2] = {name[i], '\0'};
        char utf8[8];
        const size_t n = cp437_to_utf8(one, utf8, sizeof utf8);
        if (len + n >= cap) {
            path[start] = '\0';
            return false;
        }
        std::memcpy(path + len, utf8, n);
        len += n;
    }
    path[len] = '\0';
    return true;
}

// Drops the last name of a '/'-separated path; the empty path (the root)
// stays as it is.
void drop_last_name(char* path) {
    char* slash = std::strrchr(path, '/');
    if (slash)
        *slash = '\0';
    else
        path[0] = '\0';
}

bool same_ignoring_case(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return b[n] == '\0';
}

// DOS names ignore case: when the last name of the host path does not exist
// as written, a name in its directory that differs only in the case of its
// letters stands in for it, so data files written on DOS (C:\PROJECTS) find
// their directories (projects). The directory is read with getdents64 into a
// buffer on the stack, without allocating.
void match_case_of_last_name(char* host_path) {
    struct stat st;
    if (lstat(host_path, &st) == 0 || errno != ENOENT) return;
    char* slash = std::strrchr(host_path, '/');
    if (!slash) return;
    char* name = slash + 1;
    const size_t len = std::strlen(name);
    if (len == 0) return;
    *slash = '\0';
    const int fd = open(slash == host_path ? "/" : host_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
    if (fd < 0) return;
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            if (same_ignoring_case(name, entry->d_name, len)) {
                std::memcpy(name, entry->d_name, len);
                close(fd);
                return;
            }
            at += entry->d_reclen;
        }
    }
    close(fd);
}

const char* reason_for(int error) {
    return (error == EACCES || error == EPERM) ? kPermissionDenied : kNoSuchFile;
}

}  // namespace

Drives::Drives() {
    scratch_[0] = '\0';
}

bool Drives::configure_from_environment(char* error, size_t error_cap) {
    unmap_all();
    bool any = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char variable[] = "HOPSCOTTER_DRIVE_?";
        variable[sizeof variable - 2] = letter;
        const char* value = std::getenv(variable);
        if (!value) continue;
        any = true;
        if (value[0] != '/') {
            std::snprintf(error, error_cap, "hopscotter: %s must name an absolute directory: %s",
                          variable, value);
            return false;
        }
        if (!map_drive(letter, value)) {
            std::snprintf(error, error_cap, "hopscotter: %s is not a directory: %s", variable,
                          value);
            return false;
        }
    }
    if (!any) {
        const char* home = std::getenv("HOME");
        if (!home || home[0] == '\0') {
            std::snprintf(error, error_cap,
                          "hopscotter: no drive is mapped: set HOME or HOPSCOTTER_DRIVE_C");
            return false;
        }
        if (!map_drive('C', home)) {
            std::snprintf(error, error_cap, "hopscotter: HOME, drive C, is not a directory: %s",
                          home);
            return false;
        }
    }
    char here[kHostPathMax];
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    choose_start_drive(here);
    return true;
}

bool Drives::map_drive(char letter, const char* host_directory) {
    if (!is_letter(letter) || !host_directory || host_directory[0] != '/') return false;
    char canonical[PATH_MAX];
    if (!realpath(host_directory, canonical)) return false;
    struct stat st;
    if (stat(canonical, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    size_t len = std::strlen(canonical);
    if (len == 1) len = 0;  // the host's own root
    if (len > kRootMax) return false;
    Drive& drive = drives_[drive_of_letter(letter)];
    std::memcpy(drive.root, canonical, len);
    drive.root[len] = '\0';
    drive.current[0] = '\0';
    drive.mapped = true;
    return true;
}

void Drives::unmap_all() {
    for (Drive& drive : drives_) {
        drive.mapped = false;
        drive.root[0] = '\0';
        drive.current[0] = '\0';
    }
    current_ = -1;
}

void Drives::choose_start_drive(const char* host_directory) {
    char canonical[PATH_MAX];
    if (!host_directory || !realpath(host_directory, canonical)) canonical[0] = '\0';
    int best = -1;
    size_t best_len = 0;
    if (canonical[0] != '\0') {
        for (int d = 0; d < 26; ++d) {
            const Drive& drive = drives_[d];
            if (!drive.mapped) continue;
            const size_t len = std::strlen(drive.root);
            const bool holds = std::strncmp(canonical, drive.root, len) == 0 &&
                               (canonical[len] == '\0' || canonical[len] == '/');
            if (holds && (best < 0 || len > best_len)) {
                best = d;
                best_len = len;
            }
        }
    }
    if (best < 0 && drives_['C' - 'A'].mapped) best = 'C' - 'A';
    for (int d = 0; best < 0 && d < 26; ++d)
        if (drives_[d].mapped) best = d;
    current_ = best;
    if (best < 0) return;
    drives_[best].current[0] = '\0';
    follow_current();
}

bool Drives::is_mapped(int drive) const {
    return drive >= 0 && drive < 26 && drives_[drive].mapped;
}

const char* Drives::host_path(const Drive& drive, const char* below) const {
    if (drive.root[0] == '\0' && below[0] == '\0') return "/";
    std::snprintf(scratch_, sizeof scratch_, below[0] ? "%s/%s" : "%s", drive.root, below);
    return scratch_;
}

bool Drives::resolve(const Drive& drive, const char* dos_path, char* below, size_t below_cap) {
    if (is_separator(dos_path[0])) {
        below[0] = '\0';
    } else {
        std::strncpy(below, drive.current, below_cap - 1);
        below[below_cap - 1] = '\0';
    }
    const char* p = dos_path;
    while (*p) {
        while (is_separator(*p)) ++p;
        const char* name = p;
        while (*p && !is_separator(*p)) ++p;
        const size_t len = static_cast<size_t>(p - name);
        if (len == 0 || (len == 1 && name[0] == '.')) continue;
        if (len == 2 && name[0] == '.' && name[1] == '.') {
            drop_last_name(below);
            continue;
        }
        if (!append_name(below, below_cap, name, len)) return false;
        char host[kHostPathMax];
        if (std::snprintf(host, sizeof host, "%s/%s", drive.root, below) <
            static_cast<int>(sizeof host)) {
            match_case_of_last_name(host);
            std::memcpy(below, host + std::strlen(drive.root) + 1, std::strlen(below));
        }
    }
    return true;
}

bool Drives::enter(const char* host_directory, bool enter_for_good) {
    if (enter_for_good) {
        if (chdir(host_directory) == 0) return true;
        reason_ = reason_for(errno);
        return false;
    }
    // Only the kernel knows for sure whether a directory can be entered, so
    // enter it and come straight back. Holding the directory we are in by a
    // descriptor brings us back even if its path no longer leads there.
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool entered = chdir(host_directory) == 0;
    const int error = errno;
    if (entered) {
        if (here < 0 || fchdir(here) != 0) follow_current();
    }
    if (here >= 0) close(here);
    if (!entered) reason_ = reason_for(error);
    return entered;
}

bool Drives::follow_current() {
    if (current_ < 0) return false;
    const Drive& drive = drives_[current_];
    return chdir(host_path(drive, drive.current)) == 0;
}

bool Drives::change_directory(const char* dos_path) {
    int target = current_;
    const char* rest = dos_path;
    if (is_letter(dos_path[0]) && dos_path[1] == ':') {
        target = drive_of_letter(dos_path[0]);
        rest = dos_path + 2;
    }
    if (!is_mapped(target)) {
        reason_ = kNoSuchFile;
        return false;
    }
    // No path, or a drive letter alone, names the current directory as it is.
    if (rest[0] == '\0') return true;
    Drive& drive = drives_[target];
    char below[kDosPathMax];
    if (!resolve(drive, rest, below, sizeof below)) {
        reason_ = kNoSuchFile;
        return false;
    }
    if (!enter(host_path(drive, below), target == current_)) return false;
    std::memcpy(drive.current, below, std::strlen(below) + 1);
    return true;
}

bool Drives::get_current_directory(char* buffer, size_t capacity) {
    if (current_ < 0 || !follow_current()) {
        reason_ = kPermissionDenied;
        return false;
    }
    const Drive& drive = drives_[current_];
    char text[kDosPathMax + 3];
    text[0] = static_cast<char>('A' + current_);
    text[1] = ':';
    text[2] = '\\';
    utf8_to_cp437(drive.current, text + 3, sizeof text - 3);
    for (char* c = text + 3; *c; ++c)
        if (*c == '/') *c = '\\';
    const size_t len = std::strlen(text);
    if (len + 1 > capacity) {
        reason_ = kResultTooLarge;
        return false;
    }
    std::memcpy(buffer, text, len + 1);
    return true;
}

bool Drives::select_drive(int number) {
    const int drive = number - 1;
    if (!is_mapped(drive)) return false;
    const bool changed = drive != current_;
    current_ = drive;
    follow_current();
    return changed;
}

const char* Drives::host_current_directory() const {
    if (current_ < 0) return ".";
    const Drive& drive = drives_[current_];
    return host_path(drive, drive.current);
}

const char* Drives::host_root() const {
    if (current_ < 0) return ".";
    const char* root = drives_[current_].root;
    return root[0] ? root : "/";
}

bool Drives::host_root_file(const char* name, char* out, size_t out_cap) const {
    if (current_ < 0 || out_cap == 0) return false;
    const char* root = drives_[current_].root;
    const size_t root_len = std::strlen(root);
    if (root_len + 2 > out_cap) return false;
    std::memcpy(out, root, root_len);
    out[root_len] = '/';
    out[root_len + 1] = '\0';
    // append_name puts no '/' before the first name, so convert after the
    // prefix as though it were an empty path.
    return append_name(out + root_len + 1, out_cap - root_len - 1, name, std::strlen(name));
}

}  // namespace hs
