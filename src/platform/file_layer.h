// The file operations the data file is read and written through. The real
// layer calls the system; tests put a layer in its place that fails a chosen
// step, to show that no failure can damage the file in use.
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
};

// The real layer, shared by every run.
FileLayer& system_file_layer();

}  // namespace hs
