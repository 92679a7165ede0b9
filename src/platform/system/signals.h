// The signals the terminal backend answers. The handlers only note what
// came, in one flag per kind, and wake every blocking wait (for a key, a
// pause, a command) through a pipe that poll() watches; the backend acts
// outside the handler: a resize repaints, a child's end lets the command
// wait finish, a stop (SIGTSTP) hands the terminal back to the shell before
// the program stops and takes it again once it is continued, and any signal
// whose default action would end the program restores the terminal, saves
// what can be saved and ends the run.
//
// Flags, not bytes in the pipe, are the record: the pipe holds at most one
// wake-up at a time, so no flood of resizes can fill it and push a
// termination out.
#pragma once

#include <signal.h>

namespace hs::signals {

// The signals whose default action ends the process, beyond the realtime
// ones, whose numbers are only known at run time (ending_signal_set has
// both). SIGXFSZ is not among them: it is ignored, so that a write past the
// file size limit fails and the save takes its failure path.
inline constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,  SIGUSR1,
                                         SIGUSR2,   SIGALRM, SIGPIPE, SIGXCPU,  SIGPROF,
                                         SIGVTALRM, SIGIO,   SIGPWR,  SIGSTKFLT};

// Sets set to every signal whose default action ends the process:
// kEndingSignals and the realtime ones. Whatever catches or blocks the
// endings takes them from here, so that none is left out in one place.
void ending_signal_set(sigset_t& set);

// Gives the signal the handler, unless whoever started the program had it
// ignored (nohup, an interrupt kept from a background job): that one stays
// ignored. The disposition found goes into found unless it is null. True
// when the handler went in.
bool catch_unless_ignored(int signal, const struct sigaction& handler,
                          struct sigaction* found = nullptr);

// One handler for every signal of a set for a stretch (catch_unless_ignored
// each), and then the dispositions it found back in place.
class HandlerStretch {
  public:
    void begin(const sigset_t& set, const struct sigaction& handler);
    void end();

  private:
    sigset_t set_ = {};
    struct sigaction found_[NSIG] = {};
};

struct Pending {
    bool resized = false;
    bool child_changed = false;
    bool stop = false;  // SIGTSTP came: the program is to stop (stop_now)
    int ending = 0;     // the first ending signal that came; else 0
};

// Creates the pipe and installs the handlers: SIGWINCH, SIGCHLD, and, unless
// it was ignored when the program started, SIGTSTP and every signal whose
// default action ends the process (SIGHUP, SIGINT, SIGQUIT, SIGTERM,
// SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF and the
// rest of their kind): whoever started it with a signal ignored (nohup, an
// interrupt kept from a background job) keeps it so. Installed before
// curses starts, which then leaves these signals to us. False, errno saying
// why, when the pipe cannot be made or a handler cannot be installed.
bool install();
bool installed();
// A file grown past the size limit (ulimit -f, or a quota standing for a
// full disk) fails its write instead of killing the program, so a save takes
// its failure path and the terminal is restored. install() calls it; the
// commands without the screen call it alone. False when the system refuses.
bool ignore_file_size_signal();
// Whether SIGXFSZ was ignored before ignore_file_size_signal() ignored it;
// commands and the editor get it back as it was.
bool file_size_signal_was_ignored();
// Readable when a signal has come since the last take().
int wake_fd();
// Everything that has come since the last call; never blocks. An ending,
// once it has come, stays: every later call reports it too.
Pending take();
// The ending signal that has come, or 0; takes nothing.
int ending();

// Marks the stretch in which the program writes to the terminal, for
// output_was_cut.
class TerminalOutput {
  public:
    TerminalOutput();
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;
};
// True once an ending signal came in such a stretch: the terminal may have
// been left inside an escape sequence.
bool output_was_cut();

// The terminal's output (fd) while the program has the screen: the first
// signal that ends the program puts /dev/null in its place, so that no
// write, one that already waits for room included, can hold the ending
// back, and keeps the terminal aside (terminal_output). False when
// /dev/null cannot be opened.
bool watch_terminal_output(int fd);
void unwatch_terminal_output();
// Where the terminal watched as fd can still be written to: the
// descriptor kept aside once the output was put out of the way, else fd.
int terminal_output(int fd);

// Stops the process as SIGTSTP does by default, and returns once it is
// continued; the handler is back in place by then. A process group that no
// shell looks after any more (orphaned) is not stopped: there would be
// nobody to continue it.
void stop_now();

// Ends the process as the signal would have: default disposition, raised.
[[noreturn]] void die_of(int signal);

}  // namespace hs::signals
