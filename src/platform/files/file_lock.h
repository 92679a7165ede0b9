// Advisory locks between processes (flock), taken with a deadline: a holder
// that is stuck is reported after the wait, never waited for without end.
// A lock goes with the process: one killed while it holds a lock lets go of
// it at once.
#pragma once

namespace hs {

enum class LockOutcome {
    kTaken,
    // Another process held it for the whole wait.
    kBusy,
    // The file cannot be opened, or its file system keeps no locks (some
    // network file systems); errno says why.
    kUnavailable,
};

// How long a copy of the program waits for a lock that another holds: long
// enough for any save of a data file the program writes, short enough that
// a stuck holder is soon reported.
constexpr int kLockHolderWaitMs = 3000;

// Takes the lock on an open descriptor (exclusive, or shared with other
// readers), trying again until wait_ms have passed. waiting, when given, is
// called between the tries (for a progress message). The lock lasts until
// the descriptor is closed.
LockOutcome lock_descriptor(int fd, bool exclusive, int wait_ms,
                            void (*waiting)(void* data) = nullptr, void* data = nullptr);

// An exclusive lock on a file or directory by its path, opened for reading
// only, so that a directory or a file that the process may not write can
// serve (no new file is needed for it, and a rename in the directory keeps
// it). Released when the object goes.
class FileLock {
  public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    LockOutcome take(const char* path, int wait_ms, void (*waiting)(void* data) = nullptr,
                     void* data = nullptr);
    // The same on a file of the user's own that serves as nothing but a
    // lock: made (mode 0600) when missing, never through a symbolic link.
    LockOutcome take_made(const char* path, int wait_ms);
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    LockOutcome hold(int fd, int wait_ms, void (*waiting)(void* data), void* data);

    int fd_ = -1;
};

}  // namespace hs
