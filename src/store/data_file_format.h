// The data file's text form: 902 lines of CR LF text (a header with the lock
// flag and codeword field, 450 descriptions, 450 contents, and a colour line
// with no line end). The reader takes any bytes at all: long lines keep their
// first characters, NUL bytes are dropped, a bare LF ends a line and a
// character 26 ends the file; whatever the file lacks keeps its old value.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "platform/file_layer.h"
#include "store/key_store.h"

namespace hs {

// Room for the largest data file the program writes.
constexpr size_t kDataFileImageMax = 64 * 1024;

// What the data file in use holds as far as the program knows: the image it
// last read or wrote, and the file on disk as it was then. Unsaved changes
// are told by comparing with the image; a file that someone else has
// written since, by comparing with the file.
struct SavedImage {
    char bytes[kDataFileImageMax];
    size_t length = 0;
    bool valid = false;
    FileIdentity disk;
};

// Where the reader's bytes come from, a buffer at a time.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes; 0 at the end, -1 on a read error (taken as the end).
    virtual ssize_t read_some(char* buffer, size_t size) = 0;
};

// Reads a data file over the store and the state's lock flag, codeword and
// colours, as the file supplies them.
void parse_data_file(ByteSource& source, KeyStore& store, InterfaceState& state);

// Writes the file image for the store and state, the codeword field as it is
// held. Returns its length (always within kDataFileImageMax).
size_t format_data_file(const KeyStore& store, const InterfaceState& state, char* out,
                        size_t out_cap);

}  // namespace hs
