/*
 * Fetches a directory's raw kernel records batch by batch and hands each name to the callback.
 */
#include "platform/files/directory_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace hs {

bool for_each_name(const char* directory, void (*each)(const char* name, void* data), void* data) {
    const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Aligned for the 64-bit fields of the records read in place.
    alignas(8) char buffer[8192];
    ssize_t n;
    while ((n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            // The name lies in buffer, which the next batch overwrites: a callback must copy what
            // it keeps.
            each(entry->d_name, data);
        }
    }
    ::close(fd);
    return true;
}

}  // namespace hs
