// One program run on a pseudo-terminal of 80x25: spawn, write keys, read
// what comes back until the output goes quiet, and read the peak resident
// memory of the program from /proc. Times come from the monotonic clock in
// microseconds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

double now_us();

// What came back for one stimulus: the bytes, and the time from the
// stimulus to the last of them (0 bytes: latency 0).
struct Answer {
    std::string bytes;
    double latency_us = 0;
    bool ended = false;  // the program closed the terminal (it exited)
};

class PtySession {
  public:
    PtySession() = default;
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts argv in directory dir with exactly the environment env on a
    // fresh 80x25 pty. Returns the time of the fork, or a negative number
    // when the pty could not be made.
    double spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& dir, int rows = 25, int cols = 80);

    // Plays a terminal with the progressive-enhancement keyboard protocol:
    // answers the program's flags query and its device attributes request
    // as they come in its output (before spawn).
    void answer_keyboard_protocol(bool on) { answers_ = on; }

    // Reads until nothing has come for quiet_ms (or the program closed the
    // terminal, or limit_ms passed). The latency is measured from since_us
    // to the last byte.
    Answer read_answer(double since_us, int quiet_ms, int limit_ms);
    // Writes the bytes, then reads the answer to them.
    Answer send(const std::string& keys, int quiet_ms, int limit_ms);

    // VmHWM of the program in KiB, or -1.
    long peak_rss_kib() const;
    // Waits for the program to end (killing it after limit_ms); its status
    // as the shell reports it (128+signal when killed).
    int wait_exit(int limit_ms);
    pid_t pid() const { return pid_; }

  private:
    void answer_queries(const std::string& bytes);

    int master_ = -1;
    pid_t pid_ = -1;
    bool answers_ = false;
    bool reaped_ = false;
    int status_ = -1;
};

}  // namespace bench
