// Whole text files for the command-line tools: reading one (or standard
// input) into memory, and the private temporary file that --edit hands to
// the user's editor.
#pragma once

#include <limits.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace hs {

// Reads the whole file at path, or standard input for "-", into out, as a
// stream to its end: a pipe or a FIFO is read like a file. False, with the
// reason in why, when it cannot be read or holds more than max bytes.
bool read_text_file(const char* path, size_t max, std::string& out, std::string& why);

// A temporary file that only its owner may read (mode 0600), in the first of
// the program's spare directories ($TMPDIR when it names an absolute
// directory, else /tmp: spare_directories). It is removed when the
// object goes, and also when a hang-up, an interrupt, a quit or a
// termination ends the process while it exists, unless it holds what the
// user must not lose (keep_on_signal); a signal that was ignored when the
// program started stays ignored. One at a time.
class PrivateTempFile {
  public:
    PrivateTempFile() = default;
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    // Creates the file, its name made from the hint, holding the contents.
    // False, with the reason in why, when it cannot be written.
    bool create(const char* name_hint, std::string_view contents, std::string& why);
    // Its path; empty before create.
    const char* path() const;
    // From now on a signal that ends the process keeps the file and writes
    // the note (one line, its end included) on standard error first; null
    // goes back to removing it. A note of kKeepNoteMax bytes or more is
    // not taken, and the file is removed as before.
    static constexpr size_t kKeepNoteMax = 2 * PATH_MAX + 256;
    void keep_on_signal(const char* note);
};

}  // namespace hs
