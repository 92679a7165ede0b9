#include "platform/files/cd_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_layer.h"
#include "platform/system/write_fully.h"
#include "platform/text/visible_text.h"

namespace hs {

namespace {

// The reason for a file that cannot take the directory. O_NOFOLLOW answers
// a link with "too many levels of symbolic links"; the user is told what
// the file is instead.
const char* reason_for(int error) {
    if (error == ELOOP) return "Is a symbolic link, which is not followed";
    return describe_error(error);
}

void explain(const char* shown_path, int error, char* out, size_t cap) {
    std::snprintf(out, cap, "hopscotter: cannot write the directory to %s: %s", shown_path,
                  reason_for(error));
}

}  // namespace

CdFile::~CdFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool CdFile::open(const char* path, char* error, size_t error_cap) {
    visible_text(path, path_, sizeof path_);
    // Whoever owns the file: the user named it.
    const int fd = open_emptied(path, false);
    if (fd < 0) {
        explain(path_, errno, error, error_cap);
        return false;
    }
    fd_ = fd;
    return true;
}

void CdFile::keep(const char* host_directory) {
    const size_t len = std::strlen(host_directory);
    kept_ = len < sizeof directory_;
    if (!kept_) return;
    std::memcpy(directory_, host_directory, len + 1);
    directory_len_ = len;
}

bool CdFile::finish(int status, char* error, size_t error_cap) {
    if (fd_ < 0) return true;
    bool written = true;
    if (status == 0 && kept_) {
        // The path alone, whatever else may have been written into the file
        // meanwhile.
        const auto write_at = [&](const char* bytes, size_t size) {
            return ::pwrite(fd_, bytes, size, bytes - directory_);
        };
        written = write_fully_through(write_at, directory_, directory_len_) &&
                  ::ftruncate(fd_, static_cast<off_t>(directory_len_)) == 0;
        if (!written) {
            explain(path_, errno, error, error_cap);
            // Part of a path could name another directory: rather none.
            while (::ftruncate(fd_, 0) != 0 && errno == EINTR) {
            }
        }
    }
    ::close(fd_);
    fd_ = -1;
    return written;
}

}  // namespace hs
