// The file operations the data file is read and written through. The real
// layer calls the system; tests put a layer in its place that fails a chosen
// step, to show that no failure can damage the file in use, or that records
// the steps, to show their order.
//
// Every file the program writes goes through write_durably, and a file that
// replaces another through replace_file: the one place that says what makes
// a write last.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace hs {

class FileLayer {
  public:
    virtual ~FileLayer() = default;
    // -1 on failure, as the system calls do.
    virtual int open_read(const char* path);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    // Creates a new file from a mkstemp template (ending in XXXXXX) with the
    // given permission bits.
    virtual int create_temp(char* path_template, unsigned mode);
    // Creates a new file that must not exist yet.
    virtual int create_exclusive(const char* path, unsigned mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    // Flushes a directory's entries to disk.
    virtual int sync_directory(const char* path);
    // True when the file exists; its permission bits go into mode.
    virtual bool exists(const char* path, unsigned* mode);
    // True when an existing file may be opened for writing.
    virtual bool writable(const char* path);

    // Writes the whole buffer, going on after short writes; false on failure.
    bool write_all(int fd, const void* data, size_t size);

    // Writes the whole buffer into fd, a file just created at path, flushes
    // it to disk and closes it. False when any step failed; the file is then
    // removed again. fd is closed either way.
    bool write_durably(int fd, const char* path, const void* data, size_t size);

    // Replaces the file at path (or creates it) with the buffer, atomically:
    // the buffer goes durably into a temporary file beside it with the given
    // permission bits, which is then renamed over path, and the directory is
    // flushed so that the new name lasts too. after_create, when given, is
    // called with data once the temporary file exists. On any failure the
    // old file is untouched, no temporary file is left behind, and the
    // result is false.
    bool replace_file(const char* path, const void* data, size_t size, unsigned mode,
                      void (*after_create)(void*) = nullptr, void* data_for_hook = nullptr);
};

// The real layer, shared by every run.
FileLayer& system_file_layer();

}  // namespace hs
