/*
 * Hands write(2) on one descriptor to the header's loop, which advances and retries.
 */
#include "platform/system/write_fully.h"

#include <unistd.h>

namespace hs {

bool write_fully(int fd, const void* data, size_t size) {
    return write_fully_through([fd](const char* p, size_t n) { return ::write(fd, p, n); }, data,
                               size);
}

}  // namespace hs
