/*
 * Runs a test's body in a forked child that makes its own mount namespace and mounts a
 * size-limited tmpfs on a fresh directory; the body's text comes back through run_in_child, with a
 * marker text standing for a refused mount.
 */
#include "support/small_tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/child_process.h"

namespace hs::test {

namespace {

// A body that returned exactly this text would be taken for a refusal.
constexpr const char* kRefused = "!no tmpfs";

}  // namespace

std::optional<std::string> on_small_tmpfs(
    size_t bytes, const std::function<std::string(const std::string&)>& body) {
    const auto result = run_in_child([&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0) return kRefused;
        // What is mounted here stays in this child's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kRefused;
        char dir[] = "/tmp/hs-tmpfs-XXXXXX";
        if (!mkdtemp(dir)) return kRefused;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", dir, "tmpfs", 0, options.c_str()) != 0) {
            rmdir(dir);
            return kRefused;
        }
        const std::string text = body(dir);
        // MNT_DETACH unhooks the mount even while files on it are still open, so that rmdir finds
        // a plain empty directory.
        umount2(dir, MNT_DETACH);
        rmdir(dir);
        return text;
    });
    if (!result || result->text == kRefused) return std::nullopt;
    return result->text;
}

void fill_up(const std::string& directory) {
    const int fd = open((directory + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    char block[1024] = {};
    // Whole blocks go first; when no more of them fit, single bytes take up the rest.
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
}

}  // namespace hs::test
