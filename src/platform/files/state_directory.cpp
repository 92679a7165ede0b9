/*
 * Builds the state directory's path from the environment and creates whatever part of it is
 * missing. The path is composed first, without touching the disk; the directories above it are
 * then made from the root down, and the directory itself last. Each failure comes back as false
 * with errno set.
 */
#include "platform/files/state_directory.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/settings.h"

namespace hs {

namespace {

const char* absolute_setting(const char* name) {
    const char* value = read_setting(name);
    // A null, empty or relative value gives null, so the caller moves on to its next choice.
    return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

// Only the owner may look into what is made: the keys it keeps are the
// user's.
bool make_private_directory(const char* path) {
    if (::mkdir(path, 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    // stat follows links, so a link to a directory is accepted too.
    if (::stat(path, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool state_directory(char* out, size_t cap) {
    int n;
    if (const char* state = absolute_setting("XDG_STATE_HOME"))
        n = std::snprintf(out, cap, "%s/hopscotter", state);
    else if (const char* home = absolute_setting("HOME"))
        n = std::snprintf(out, cap, "%s/.local/state/hopscotter", home);
    else {
        errno = ENOENT;
        return false;
    }
    if (n < 0 || static_cast<size_t>(n) >= cap) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool make_private_directories(const char* path) {
    char directory[PATH_MAX];
    if (std::snprintf(directory, sizeof directory, "%s", path) >=
        static_cast<int>(sizeof directory)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Each name up to the last slash, from the first one below the root.
    for (char* p = directory + 1; (p = std::strchr(p, '/')) != nullptr; ++p) {
        *p = '\0';
        // For /a/b/c this makes /a and then /a/b; the last name is left to the caller.
        const bool made = make_private_directory(directory);
        *p = '/';
        if (!made) return false;
    }
    return true;
}

bool make_state_directory(char* out, size_t cap) {
    if (!state_directory(out, cap)) return false;
    return make_private_directories(out) && make_private_directory(out);
}

}  // namespace hs
