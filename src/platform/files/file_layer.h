// The file operations the data file is read and written through. The real
// layer calls the system; tests put a layer in its place that fails a chosen
// step, to show that no failure can damage the file in use, or that records
// the steps, to show their order.
//
// Every file the program writes goes through write_durably, and a file that
// replaces another through replace_file: the one place that says what makes
// a write last.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/files/file_lock.h"

namespace hs {

// The reason given for a data file that is there but is no regular file (a
// FIFO, a device, a socket): no errno says it, so it has a value of its own
// beside them. A directory gives EISDIR.
constexpr int kNotRegularFile = 4096;
// The reason given for a file that another program has kept locked past
// the wait (kLockHolderWaitMs, file_lock.h).
constexpr int kLockedByAnother = 4097;
// The text of a reason: strerror, or the one for the program's own.
const char* describe_error(int error);

// Enough of a file to tell whether it is still what the program last read
// or wrote: which file it is, its size and a checksum of its bytes.
struct FileIdentity {
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint64_t checksum = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A running checksum of bytes (64-bit FNV-1a): it tells two versions of a
// file apart, and is no defence against anyone who wants them to collide.
class Checksum {
  public:
    void add(const void* data, size_t size);
    uint64_t value() const { return value_; }

  private:
    uint64_t value_ = 14695981039346656037ull;
};

// Told of a write's progress, for a message that shows when it takes long.
class WriteProgress {
  public:
    virtual ~WriteProgress() = default;
    // The file that receives the new contents is open.
    virtual void started() {}
    // Before each step that may take long (a flush to disk).
    virtual void step() {}
};

// What replace_file did.
struct SaveOutcome {
    int error = 0;          // why it failed: the errno of the failing step
    bool in_place = false;  // the file was rewritten in place
    // A failure after the rename: the new file is in place, but its
    // directory could not be flushed, so that it is not known to last.
    bool renamed = false;
    FileIdentity written;  // the file as it now is, after a success
    // A failed rewrite in place may have left the file half written; the new
    // contents are then whole in this file (else it is empty).
    char safety_copy[PATH_MAX] = {};
};

class FileLayer {
  public:
    virtual ~FileLayer() = default;
    // -1 on failure, with errno, as the system calls do.
    // Opens an existing regular file for reading. Nothing else is one: it
    // never waits for a FIFO's writer or takes a terminal, and a directory
    // fails with EISDIR, any other kind of file with kNotRegularFile.
    virtual int open_read(const char* path);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    // Creates a new file from a mkstemp template (ending in XXXXXX) with the
    // given permission bits.
    virtual int create_temp(char* path_template, unsigned mode);
    // Creates a new file that must not exist yet.
    virtual int create_exclusive(const char* path, unsigned mode);
    // Opens an existing regular file for writing, neither creating nor
    // emptying it.
    virtual int open_write(const char* path);
    // Opens the user's own file at path for writing, emptied, or creates it
    // (mode 0600); never through a symbolic link, never another user's file
    // (open_emptied).
    virtual int create_private(const char* path);
    virtual ssize_t write(int fd, const void* data, size_t size);
    // Makes sure the disk has room for the file to hold size bytes, so that
    // a full disk shows before anything is overwritten. A file system that
    // cannot tell succeeds.
    virtual int reserve(int fd, size_t size);
    // Cuts the file to size bytes.
    virtual int truncate(int fd, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    // Gives the file at from the name to in one step that never replaces a
    // file there (EEXIST).
    virtual int rename_new(const char* from, const char* to);
    virtual int unlink(const char* path);
    // Flushes a directory's entries to disk.
    virtual int sync_directory(const char* path);
    // Flushes them as far as the system can: false only for a real failure
    // (an input/output error, errno saying so), not for a directory that
    // may not be read or a file system that keeps no such flush.
    bool names_last(const char* directory);
    // True when the file exists; its permission bits go into mode.
    virtual bool exists(const char* path, unsigned* mode);
    // True when an existing file may be opened for writing.
    virtual bool writable(const char* path);

    // Writes the whole buffer, going on after short writes; false on failure.
    bool write_all(int fd, const void* data, size_t size);

    // What a durable write does beyond its plain form.
    struct DurableWrite {
        // The file had contents of its own: they are cut to the new length
        // after the write, and a failure leaves the file where it is.
        bool in_place = false;
        // Told once the bytes are written and once the file is closed.
        WriteProgress* progress = nullptr;
        // The file's identity once its bytes are on disk (taken before it is
        // closed), with the checksum of the buffer.
        FileIdentity* written = nullptr;
        // The bytes put into the file before the buffer (by a copy), which
        // the new length counts too.
        size_t written_before = 0;
        // Why writing them failed: the file is only closed (and removed
        // unless in place), and the write fails with this reason.
        int failed = 0;
    };
    // Writes the whole buffer into fd, a file just created at path, flushes
    // it to disk and closes it. False when any step failed, errno saying
    // why; the file is then removed again (unless in place). fd is closed
    // either way.
    bool write_durably(int fd, const char* path, const void* data, size_t size,
                       const DurableWrite& how);
    bool write_durably(int fd, const char* path, const void* data, size_t size) {
        return write_durably(fd, path, data, size, DurableWrite{});
    }
    // The same with the bytes read from from_fd to its end (which stays
    // open), into a new file or, in place, over an existing one.
    bool copy_durably(int from_fd, int fd, const char* path, bool in_place = false);

    // Replaces the file at path (or creates it) with the buffer.
    //
    // As a rule atomically: the buffer goes durably into a temporary file
    // beside it with the given permission bits, which is then renamed over
    // path, and the directory is flushed so that the new name lasts too. On
    // a failure before the rename the old file is untouched and no
    // temporary file is left; a directory that cannot be flushed after it
    // fails the save too, the new file in place (outcome->renamed).
    //
    // In place where a new file would not do: the file has more than one
    // link, belongs to another user or group (a rename would break the link
    // or take the file over, and lock a group-shared file's owner out), or
    // its directory allows no new files. With the file locked against other
    // writers, the buffer first goes durably into the rewrite's journal
    // (rewrite_journal.h), then the file is rewritten from its start, cut to
    // length and flushed, and the journal goes. Owner, group, mode and links
    // stay as they were. A failure before the file was touched leaves it as
    // it was; one after leaves the journal, which the outcome names and the
    // next load of the file completes the rewrite from.
    //
    // The temporary file's name tells which process writes it, so that the
    // next save can remove those that a killed save left behind
    // (remove_stale_temporaries). A path that exists but is no regular file
    // is not replaced (kNotRegularFile).
    bool replace_file(const char* path, const void* data, size_t size, unsigned mode,
                      WriteProgress* progress, SaveOutcome* outcome);

    // Makes a new file at path, never replacing one that is there (EEXIST):
    // the buffer goes durably into a temporary file beside it, named as a
    // save's, which then takes the name in one step (rename_new), and the
    // directory is flushed (names_last). At any moment there is no file at
    // path or the whole new one; a failure before it has the name leaves no
    // temporary file, and one of the flush leaves it in place.
    bool create_file(const char* path, const void* data, size_t size, unsigned mode);

    // Reads the whole file for its identity, telling progress (when given)
    // after each part. False when it cannot be read; errno says why.
    bool identify(const char* path, FileIdentity* out, WriteProgress* progress = nullptr);
    // Reads fd from where it stands to its end for the size and checksum of
    // those bytes, telling progress as identify does. False when a read
    // fails, errno saying why.
    bool sum_to_end(int fd, uint64_t* size, uint64_t* checksum, WriteProgress* progress = nullptr);

    // Takes the lock that makes a save of the file at path one step across
    // copies of the program, from the look at what the file holds to its
    // replacement: an exclusive lock on its directory, which needs no new
    // file there and outlasts the renames of atomic saves. It waits up to
    // kLockHolderWaitMs for another holder, telling progress meanwhile.
    virtual LockOutcome lock_directory(FileLock& lock, const char* path, WriteProgress* progress);
    virtual void unlock(FileLock& lock) { lock.release(); }

    // Removes the temporary files that saves of the file at path left
    // behind when they were killed: those named by a process of this host
    // that no longer runs. A save in progress in another running copy keeps
    // its file.
    void remove_stale_temporaries(const char* path);

  private:
    // Creates a save's temporary file beside path (removing those of saves
    // that were killed): its path into temp, the directory's into
    // directory. The open file, or -1 with errno.
    int create_temporary_beside(const char* path, unsigned mode, char* temp, size_t cap,
                                char* directory, size_t directory_cap);
    bool replace_atomically(const char* path, const void* data, size_t size, unsigned mode,
                            WriteProgress* progress, SaveOutcome* outcome, bool* no_new_files);
    bool rewrite_in_place(const char* path, const void* data, size_t size, WriteProgress* progress,
                          SaveOutcome* outcome);
};

// This host's name as the temporary files of saves carry it, after the
// number of the process that writes one: ".NAME.saving.PID.HOST.XXXXXX".
const char* temporary_host_tag();

// Whether the process that named a file of its own (a save's temporary file,
// a safety copy) by its number and host tag (host_length bytes at host) is
// gone: one of this host that no longer runs. This process counts as gone,
// since it looks only while it writes no such file: one in its number comes
// from a process of earlier that had it. A process of another host, or one
// that may not be asked, may still run.
bool writer_gone(const char* host, size_t host_length, long pid);

// Opens the file at path for writing, emptied, or creates it (mode 0600):
// never through a symbolic link (ELOOP), never as a terminal, and without
// waiting: anything but a regular file fails at once (kNotRegularFile, or
// EISDIR). With only_own, another user's file is refused (EACCES) before it
// is emptied. The descriptor, or -1 with errno.
int open_emptied(const char* path, bool only_own);

// Which file an open descriptor is (device and inode; size and checksum
// stay 0 for the caller, who reads it). Not known when fstat fails.
FileIdentity identify_open_file(int fd);

// The real layer, shared by every run.
FileLayer& system_file_layer();

// Where files of the program's own go when they cannot go beside the data
// file: $TMPDIR when it names an absolute directory, then /tmp. Gives the
// number of places put into out (1 or 2).
int spare_directories(const char* out[2]);

// The path that a write of path goes to: a symbolic link is followed to its
// final target, also when that target does not exist (yet), so that the
// link stays a link. False when the links go round or the path is too long.
bool write_target(const char* path, char* out, size_t cap);

}  // namespace hs
