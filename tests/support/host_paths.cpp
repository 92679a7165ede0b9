/*
 * Resolves paths with realpath, and turns a failure into a text in parentheses, which never equals
 * a resolved path's leading slash.
 */
#include "support/host_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace hs::test {

std::string real_path(const std::string& path) {
    char out[PATH_MAX];
    return realpath(path.c_str(), out) ? std::string(out) : "(unreachable " + path + ")";
}

std::string process_directory() {
    char out[PATH_MAX];
    return getcwd(out, sizeof out) ? real_path(out) : "(cwd removed)";
}

}  // namespace hs::test
