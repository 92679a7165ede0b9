// The files the program keeps for itself in the user's state directory
// ($XDG_STATE_HOME/hopscotter, state_directory.h): a whole file read into a
// buffer, and a lock that the copies
// of the program running at the same time take around reading and
// replacing one, so that each writes what the others wrote too. The
// replacing itself is the file layer's replace_file, with mode 0600.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "platform/files/file_layer.h"
#include "platform/files/file_lock.h"

namespace hs {

// Reads the whole file at path into buffer. Its length, or -1 with errno:
// the file cannot be opened or read, or holds more than cap bytes (EFBIG),
// which no file of the program's does.
ssize_t read_whole_file(FileLayer& files, const char* path, char* buffer, size_t cap);

// What tells one version of a file from the next without reading it: the
// file layer's replace_file gives every version an inode of its own.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const char* path);

// An exclusive lock of the file at path, held while the object lives: an
// advisory lock (flock) of the file beside it named path + ".lock", which
// is made when missing and left in place. The lock is waited for up to
// wait_ms, so that a copy of the program that stopped while it held it
// (Ctrl+Z) keeps no other waiting for ever.
class StateFileLock {
  public:
    StateFileLock(const char* path, int wait_ms);
    bool held() const { return lock_.held(); }

  private:
    FileLock lock_;
};

}  // namespace hs
