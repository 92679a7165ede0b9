// Test support: the built program started directly, with no shell between,
// so that a signal sent to its pid reaches the program itself at the moment
// the test chooses; its standard error goes to a file, its standard input
// and output to files or /dev/null.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace hs::test {

struct ProgramStart {
    std::vector<std::string> args;  // after the program's name
    // Set in the environment the test process has.
    std::vector<std::pair<std::string, std::string>> env;
    std::string directory;  // where it starts; empty: the test's own
    std::string input = "/dev/null";
    std::string output = "/dev/null";
    std::string error = "/dev/null";
};

// In a child just forked: takes on the environment, directory and standard
// streams that start asks for and becomes the program; before_exec, when
// given, comes last (to ask to be traced). Never returns.
[[noreturn]] void become_program(const ProgramStart& start, void (*before_exec)() = nullptr);

// Waits for the child to end, for at most timeout_ms: true once it has
// ended, its wait status in status. One still running then is killed when
// kill_when_late is set (and the answer is false).
bool wait_for_end(pid_t pid, int* status, int timeout_ms, bool kill_when_late = true);

class StartedProgram {
  public:
    explicit StartedProgram(const ProgramStart& start);
    // A program still running at the end is killed.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end, for at most timeout_ms: true once it has ended,
    // its wait status then in status().
    bool wait(int timeout_ms = 10000);
    int status() const { return status_; }
    // A signal that ended it, or 0; the exit status, or -1.
    int signal() const;
    int exit_status() const;

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace hs::test
