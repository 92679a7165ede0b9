// Output on the way out of a run that a signal ends, for a terminal (or a
// pipe) that may have stopped reading: a stalled ssh link, a suspended
// terminal emulator. What is to go out is gathered in memory first, then
// sent with a deadline; what the reader has not taken by then stays unsent,
// and the program ends all the same. The sending goes through a descriptor
// of the program's own that does not block, so that the terminal's other
// users (the shell it returns to) find theirs as it was.
#pragma once

#include <time.h>

#include <cstdint>

namespace hs {

class GatheredOutput {
  public:
    // A file in memory, which never makes a write wait.
    GatheredOutput();
    ~GatheredOutput();
    GatheredOutput(const GatheredOutput&) = delete;
    GatheredOutput& operator=(const GatheredOutput&) = delete;

    // Where to write what is to go out; -1 when no file could be made (the
    // output then goes straight to where it is bound, as it would without).
    int fd() const { return fd_; }

    // Sends what was written into fd() to the descriptor to, giving up once
    // within_ms have passed since since. True when all of it went.
    bool send(int to, const struct timespec& since, int32_t within_ms) const;

  private:
    int fd_ = -1;
};

// Standard output goes into the gathered output while the object lives:
// for output that a library writes there itself (curses putting the
// terminal back).
class StandardOutputGathered {
  public:
    explicit StandardOutputGathered(const GatheredOutput& into);
    ~StandardOutputGathered();
    StandardOutputGathered(const StandardOutputGathered&) = delete;
    StandardOutputGathered& operator=(const StandardOutputGathered&) = delete;

  private:
    int was_ = -1;  // what standard output was, to put back
};

}  // namespace hs
