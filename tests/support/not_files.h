// Test support: files that are no regular file, each made at a path, for the
// tests that name one as the data file: the program must fail on each at
// once, never wait for a FIFO's writer or read a device for ever.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace hs::test {

struct NotAFile {
    const char* label;      // a name fit for a test's name
    const char* extension;  // of hopper.EXT, at most three characters
    const char* reason;     // the reason the program gives
    bool (*make)(const std::string& path);
};

inline void PrintTo(const NotAFile& file, std::ostream* out) {
    *out << file.label;
}

// A directory, a FIFO (also through a link), /dev/zero and /dev/tty through
// links, and a socket.
const std::vector<NotAFile>& not_files();

}  // namespace hs::test
