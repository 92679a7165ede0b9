// Test support: the program (or a body of test code) on a pseudo-terminal
// of its own, with the test as the terminal on the other side. The test reads every byte the
// program sends (modes, queries, the screen) and sends what a terminal would send. It can play a
// terminal that answers the program's queries: the device attributes request (every terminal
// answers it) and, for a terminal with the progressive-enhancement keyboard protocol, the
// protocol's flags query.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hs::test {

struct PtyTerminalOptions {
    int rows = 25;
    int cols = 80;
    std::string term = "xterm-256color";
    // The environment beyond TERM, LANG=C.UTF-8 and PATH.
    std::vector<std::pair<std::string, std::string>> env;
    bool answers_attributes = true;  // answers ESC [ c
    bool keyboard_protocol = false;  // answers ESC [ ? u with its flags
};

class PtyTerminal {
  public:
    // The answers this terminal sends.
    static constexpr const char* kFlagsAnswer = "\x1b[?0u";
    static constexpr const char* kAttributesAnswer = "\x1b[?62;22c";

    // Starts argv (argv[0] a path) in directory dir.
    PtyTerminal(const std::vector<std::string>& argv, const std::string& dir,
                const PtyTerminalOptions& options = {});
    // Forks a child that runs body on the pty and then ends; the child
    // keeps the test's environment (options.term and options.env are not
    // applied).
    PtyTerminal(const std::function<void()>& body, const PtyTerminalOptions& options);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Everything the program has sent so far.
    const std::string& output() const { return output_; }

    void send(const std::string& bytes);
    void resize(int rows, int cols);  // the program gets SIGWINCH
    struct termios modes() const;     // the terminal's modes as the program left them
    // Another descriptor to read along with the terminal (a pipe from the
    // child): what comes on it goes to *into.
    void also_read(int fd, std::string* into);

    // One round of reading, for timeout_ms at the most; false once all that
    // is read has ended (the program has closed the terminal).
    bool pump(int timeout_ms);
    // Reads until the output holds text at or after from; false on timeout.
    bool output_until(const std::string& text, size_t from = 0, int timeout_ms = 10000);
    // Reads until nothing has come for quiet_ms.
    void settle(int quiet_ms = 150);
    // Reads to the end; the wait status, or -1 when the program has not
    // ended in time (it is then killed).
    int wait_exit(int timeout_ms = 10000);
    // Waits for the end without reading: the terminal stays one that has
    // stopped reading. The wait status, or -1 when the program has not
    // ended in time (it runs on; settle() then reads what it sent).
    int wait_exit_unread(int timeout_ms);

  private:
    void start(const std::function<void()>& child);
    void answer_queries();

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    int status_ = -1;  // the wait status, once reaped
    PtyTerminalOptions options_;
    std::string output_;
    size_t answered_to_ = 0;  // the output up to here has had its queries answered
    int extra_fd_ = -1;
    std::string* extra_ = nullptr;
};

// Whether the pieces occur in text in this order, each after the one
// before: the bytes a program sent, read for what it did when.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces);

}  // namespace hs::test
