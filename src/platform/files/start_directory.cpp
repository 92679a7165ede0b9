#include "platform/files/start_directory.h"

#include <fcntl.h>
#include <unistd.h>

namespace hs {

// Held by a descriptor, so that the way back does not depend on its path.
StartDirectory::StartDirectory() : fd_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

StartDirectory::~StartDirectory() {
    if (fd_ >= 0) close(fd_);
}

bool StartDirectory::go_back() const {
    return fd_ >= 0 && fchdir(fd_) == 0;
}

}  // namespace hs
