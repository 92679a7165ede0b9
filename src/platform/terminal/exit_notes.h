// The lines a full-screen run leaves on standard error, kept until the
// terminal is restored at the end: the program's screen would hide them
// before. None is ever dropped or cut, however long: a buffer holds the
// lines of an ordinary run, and what it cannot hold goes into a file in
// memory. Each line is printed in its visible form (visible_text.h), so that
// no name in it acts on the terminal.
#pragma once

#include <cstddef>

namespace hs {

class ExitNotes {
  public:
    ExitNotes() = default;
    ~ExitNotes();
    ExitNotes(const ExitNotes&) = delete;
    ExitNotes& operator=(const ExitNotes&) = delete;

    // Keeps the line (its line end is added when it is printed). Should
    // the file in memory fail too, the line goes to standard error at once,
    // the one place left.
    void keep(const char* line);
    // Writes the kept lines on fd, in the order they came, each in its
    // visible form and with a line end, and forgets them.
    void print(int fd);

  private:
    // Lines one after the other, each ending in '\0': the longest the
    // program makes names three paths, and this holds a few of those.
    char held_[16 * 1024] = {};
    size_t held_len_ = 0;
    int spill_ = -1;  // the file in memory, with the lines after the held ones, once they came
};

}  // namespace hs
