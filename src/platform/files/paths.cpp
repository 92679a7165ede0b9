/*
 * Joins and splits paths with snprintf, whose result, the full length without the terminator,
 * shows when a buffer is too small.
 */
#include "platform/files/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hs {

bool join_path(char* out, size_t cap, const char* directory, const char* name) {
    const char* start = std::strcmp(directory, "/") != 0 ? directory : "";
    if (std::snprintf(out, cap, "%s/%s", start, name) < static_cast<int>(cap)) return true;
    errno = ENAMETOOLONG;
    return false;
}

bool split_path(const char* path, char* directory, size_t cap, const char** name) {
    if (std::snprintf(directory, cap, "%s", path) >= static_cast<int>(cap)) return false;
    char* slash = std::strrchr(directory, '/');
    if (!slash) return false;
    *name = path + (slash - directory) + 1;
    // The root keeps its slash: "/name" gives "/", while "/a/name" gives "/a".
    if (slash == directory)
        slash[1] = '\0';
    else
        *slash = '\0';
    return true;
}

}  // namespace hs
