#include "platform/files/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/directory_names.h"
#include "platform/system/settings.h"
#include "platform/text/cp437.h"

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
// ASCII letters stands in for it, so data files written on DOS
// (C:\PROJECTS) find their directories (projects). A name that exists as
// written always wins; among several that differ only in case, the first in
// byte order does, whatever order the directory lists them in.
void match_case_of_last_name(char* host_path) {
    struct stat st;
    if (lstat(host_path, &st) == 0 || errno != ENOENT) return;
    char* slash = std::strrchr(host_path, '/');
    if (!slash) return;
    char* name = slash + 1;
    const size_t len = std::strlen(name);
    if (len == 0 || len > NAME_MAX) return;
    char best[NAME_MAX + 1];
    bool found = false;
    *slash = '\0';
    for_each_name(slash == host_path ? "/" : host_path, [&](const char* entry) {
        if (same_ignoring_case(name, entry, len) && (!found || std::strcmp(entry, best) < 0)) {
            std::memcpy(best, entry, len + 1);
            found = true;
        }
    });
    *slash = '/';
    if (found) std::memcpy(name, best, len);
}

const char* reason_for(int error) {
    return (error == EACCES || error == EPERM) ? kPermissionDenied : kNoSuchFile;
}

// Why the name that a ".." takes away cannot be taken away: 0 when
// host_path is a directory, else the reason (ENOTDIR for something else).
int why_not_a_directory(const char* host_path) {
    struct stat st;
    if (stat(host_path, &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool is_directory(const char* host_path) {
    return why_not_a_directory(host_path) == 0;
}

// The names of a path between its separators, as `cd -L` reads them: empty
// names and "." are passed over, ".." calls up(), every other name
// down(name, length). False as soon as one of them says false.
template <typename IsSeparator, typename Down, typename Up>
bool walk_names(const char* path, IsSeparator is_separator, Down down, Up up) {
    for (const char* p = path; *p;) {
        while (is_separator(*p)) ++p;
        const char* name = p;
        while (*p && !is_separator(*p)) ++p;
        const size_t n = static_cast<size_t>(p - name);
        if (n == 0 || (n == 1 && name[0] == '.')) continue;
        const bool went = n == 2 && name[0] == '.' && name[1] == '.' ? up() : down(name, n);
        if (!went) return false;
    }
    return true;
}

// The logical form of an absolute host path, as `cd -L` makes it: repeated
// slashes and "." dropped, ".." taking away the name before it, which must
// be a directory. "" stands for the host's root. False when a name before a
// ".." is not a directory or the result does not fit.
bool logical_path(const char* in, char* out, size_t cap) {
    size_t len = 0;
    out[0] = '\0';
    return walk_names(
        in, [](char c) { return c == '/'; },
        [&](const char* name, size_t n) {
            if (len + 1 + n >= cap) return false;
            out[len++] = '/';
            std::memcpy(out + len, name, n);
            len += n;
            out[len] = '\0';
            return true;
        },
        [&] {
            if (!is_directory(len > 0 ? out : "/")) return false;
            drop_last_name(out);
            len = std::strlen(out);
            return true;
        });
}

}  // namespace

Drives::Drives() {
    scratch_[0] = '\0';
}

bool Drives::configure_from_environment(char* error, size_t error_cap) {
    unmap_all();
    // A setting that cannot name a directory at all is refused at once; a
    // directory that is missing (an unmounted disk, a typo) only makes its
    // drive fail when it is used.
    auto refuse = [&](const char* name, const char* value) {
        std::snprintf(error, error_cap,
                      value[0] != '/' ? "hopscotter: %s must name an absolute directory: %s"
                                      : "hopscotter: %s names too long a path: %s",
                      name, value);
        return false;
    };
    char variable[] = "HOPSCOTTER_DRIVE_?";
    bool any = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        variable[sizeof variable - 2] = letter;
        const char* value = read_setting(variable);
        if (!value) continue;
        any = true;
        if (!map_drive(letter, value)) return refuse(variable, value);
    }
    const char* home = read_setting("HOME");
    if (!any) {
        if (!home || home[0] == '\0') {
            std::snprintf(error, error_cap,
                          "hopscotter: no drive is mapped: set HOME or HOPSCOTTER_DRIVE_C");
            return false;
        }
        if (!map_drive('C', home)) return refuse("HOME, drive C,", home);
    }
    char here[kHostPathMax];
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    choose_start_drive(here);
    if (current_ >= 0) return true;

    // No drive can serve: name the first and say why.
    int first = -1, mapped = 0;
    for (int d = 0; d < 26; ++d) {
        if (!mapped_[d]) continue;
        if (first < 0) first = d;
        ++mapped;
    }
    const char* why = root_can_be_entered(first) ? kNoSuchFile : reason_;
    variable[sizeof variable - 2] = static_cast<char>('A' + first);
    const char* name = any ? variable : "HOME";
    const char* value = any ? read_setting(variable) : home;
    std::snprintf(error, error_cap, "hopscotter: no drive can be used: %s=%s: %s%s", name, value,
                  why, mapped > 1 ? ", nor any other mapped drive" : "");
    return false;
}

bool Drives::map_drive(char letter, const char* host_directory) {
    if (!is_letter(letter) || !host_directory || host_directory[0] != '/') return false;
    if (std::strlen(host_directory) > kRootMax) return false;
    char root[kRootMax + 1];
    // A path whose ".." follows no directory leads nowhere; kept as written,
    // it fails when the drive is used, as the path itself would.
    if (!logical_path(host_directory, root, sizeof root))
        std::memcpy(root, host_directory, std::strlen(host_directory) + 1);
    Drive& drive = drives_[drive_of_letter(letter)];
    std::memcpy(drive.root, root, std::strlen(root) + 1);
    drive.current[0] = '\0';
    mapped_[drive_of_letter(letter)] = true;
    return true;
}

void Drives::unmap_all() {
    for (bool& mapped : mapped_) mapped = false;
    current_ = -1;
}

bool Drives::root_can_be_entered(int drive) {
    return enter(host_path(drives_[drive], ""), true);
}

void Drives::choose_start_drive(const char* host_directory) {
    // Roots are compared by where they lead, links resolved.
    char here[PATH_MAX];
    if (!host_directory || !realpath(host_directory, here)) here[0] = '\0';
    int best = -1;
    size_t best_len = 0;
    for (int d = 0; d < 26 && here[0] != '\0'; ++d) {
        char root[PATH_MAX];
        if (!mapped_[d] || !realpath(host_path(drives_[d], ""), root)) continue;
        size_t len = std::strlen(root);
        if (len == 1) len = 0;  // the host's own root
        const bool holds =
            std::strncmp(here, root, len) == 0 && (here[len] == '\0' || here[len] == '/');
        if (holds && (best < 0 || len > best_len) && root_can_be_entered(d)) {
            best = d;
            best_len = len;
        }
    }
    const int c = 'C' - 'A';
    if (best < 0 && mapped_[c] && root_can_be_entered(c)) best = c;
    for (int d = 0; best < 0 && d < 26; ++d)
        if (mapped_[d] && root_can_be_entered(d)) best = d;
    current_ = best;
    if (best < 0) return;
    drives_[best].current[0] = '\0';
    follow_current();
}

bool Drives::is_mapped(int drive) const {
    return drive >= 0 && drive < 26 && mapped_[drive];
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
    return walk_names(
        dos_path, is_separator,
        [&](const char* name, size_t len) {
            if (!append_name(below, below_cap, name, len)) {
                reason_ = kNoSuchFile;
                return false;
            }
            char host[kHostPathMax];
            if (std::snprintf(host, sizeof host, "%s/%s", drive.root, below) <
                static_cast<int>(sizeof host)) {
                match_case_of_last_name(host);
                std::memcpy(below, host + std::strlen(drive.root) + 1, std::strlen(below));
            }
            return true;
        },
        [&] {
            // As `cd -L` does: the name that ".." takes away must be a
            // directory, so a path through a missing name or a file fails.
            if (const int error = why_not_a_directory(host_path(drive, below))) {
                reason_ = reason_for(error);
                return false;
            }
            drop_last_name(below);
            return true;
        });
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
    // An empty path names no directory.
    if (dos_path[0] == '\0') {
        reason_ = kNoSuchFile;
        return false;
    }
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
    Drive& drive = drives_[target];
    char below[kDosPathMax];
    if (rest[0] == '\0') {
        // A drive letter alone names that drive's current directory, which
        // must still be there (its disk may be gone).
        std::memcpy(below, drive.current, std::strlen(drive.current) + 1);
    } else if (!resolve(drive, rest, below, sizeof below)) {
        return false;
    }
    if (!enter(host_path(drive, below), target == current_)) return false;
    std::memcpy(drive.current, below, std::strlen(below) + 1);
    return true;
}

bool Drives::get_current_directory(char* buffer, size_t capacity) {
    if (current_ < 0) {
        reason_ = kPermissionDenied;
        return false;
    }
    const Drive& drive = drives_[current_];
    if (!follow_current()) {
        // A drive whose root is gone (an unmounted disk, a mistyped setting)
        // does not exist now; below a root that is there, the directory has
        // been taken away or locked.
        reason_ = is_directory(host_path(drive, "")) ? kPermissionDenied : kNoSuchFile;
        return false;
    }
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
