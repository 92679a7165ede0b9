// The file through which a shell function learns where the user left the
// program (--cd-file FILE), so that the shell can change to that directory
// afterwards: a program cannot change its parent's directory itself.
//
// The file is opened and emptied at start, while errors can still go to
// standard error, and written only as the very last step of a run that ends
// with status 0. Every other ending (a refused file, a failed save, a
// signal) leaves it empty, and the shell stays where it was.
#pragma once

#include <cstddef>

#include "platform/files/drives.h"

namespace hs {

class CdFile {
  public:
    CdFile() = default;
    ~CdFile();
    CdFile(const CdFile&) = delete;
    CdFile& operator=(const CdFile&) = delete;

    // Opens the file at path for writing in place and empties it; a missing
    // file is created (mode 0600). It must be a regular file: a symbolic link
    // is never followed (one swapped in for the file would send the
    // directory elsewhere), and a FIFO or a device is refused at once,
    // without waiting for a reader. False, with one line saying why in
    // error, when it cannot be written; the run then goes on without it.
    bool open(const char* path, char* error, size_t error_cap);
    bool is_open() const { return fd_ >= 0; }

    // The directory to hand over, as the user left it: a host path, kept
    // byte for byte. A later call replaces it.
    void keep(const char* host_directory);

    // The run's last step, with the status it ends with: on 0 the kept
    // directory (if any) goes into the file, alone, without a line end;
    // on any other status the file stays empty. Closes the file. False,
    // with one line saying why in error, when the write failed; the file
    // is then left empty, never holding part of a path.
    bool finish(int status, char* error, size_t error_cap);

  private:
    int fd_ = -1;
    char path_[kHostPathMax] = {};  // for messages
    char directory_[kHostPathMax] = {};
    size_t directory_len_ = 0;
    bool kept_ = false;
};

}  // namespace hs
