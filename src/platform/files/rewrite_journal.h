// The journal of a rewrite in place. A file that must keep its links, owner
// or group is written over where it is, which no rename can make atomic: a
// kill in the middle leaves it half old, half new. So before the file is
// touched its new contents go, whole and on disk, into a safety copy that
// the file itself leads to: in the state directory (else in $TMPDIR or
// /tmp), named by the file's device and inode, with a checksum of the
// file's path, the size and checksum of the contents, and the process and
// host that writes it:
//
//   rewrite-DEVICE-INODE-PATHSUM-SIZE-CHECKSUM-PID.HOST
//
// The copy holds nothing but the new contents, so that it serves as the
// file itself too. The writer holds a lock on the file while it rewrites it
// and removes the copy once the file is on disk.
//
// The next load of the file (or save) that finds such a copy whose writer
// is gone (its lock free) completes the rewrite from it, once its size and
// checksum show it whole, and removes it; one that is not whole was never
// acted on and simply goes. Only the user's own copies count, so another
// user's rewrite of a shared file is completed by that user's next load.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>

namespace hs {

class FileLayer;

// The journal of one rewrite, from before the file is touched until it is
// on disk.
class RewriteJournal {
  public:
    // Writes the new contents of the file at path (its device and inode
    // given) into the safety copy, and flushes it and its directory to
    // disk. Copies of earlier rewrites of the file, which nothing can need
    // once this one is whole, go. False, errno saying why, when no place
    // took it whole.
    bool write(FileLayer& files, const char* path, uint64_t device, uint64_t inode,
               const void* data, size_t size);
    // The rewrite is on disk: the copy goes.
    void remove(FileLayer& files);
    const char* path() const { return path_; }

  private:
    char path_[PATH_MAX] = {};
};

enum class RewriteRecovery {
    kNone,       // no unfinished rewrite of the file
    kCompleted,  // one was found and completed
    kBusy,       // its writer still holds the file past the wait
    kFailed,     // one was found but could not be completed (errno)
};

// Looks for the safety copy of an unfinished rewrite of the file at path
// (the file a write goes to, links followed) and completes the rewrite
// when its writer is gone. The copy's path goes into copy, for messages.
RewriteRecovery finish_interrupted_rewrite(FileLayer& files, const char* path, char* copy,
                                           size_t cap);

}  // namespace hs
