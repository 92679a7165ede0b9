// The signals the terminal backend answers, turned into bytes on a pipe so
// that every blocking wait (for a key, a pause, a command) notices them with
// poll() and acts outside the handler: a resize repaints, a hang-up or a
// termination restores the terminal and ends the run, a child's end lets the
// command wait finish.
#pragma once

namespace hs::terminal_signals {

struct Pending {
    bool resized = false;
    bool child_changed = false;
    int ending = 0;  // SIGHUP, SIGTERM or SIGINT when one came; else 0
};

// Creates the pipe and installs the handlers for SIGWINCH, SIGHUP, SIGTERM,
// SIGCHLD, and SIGINT unless it was ignored when the program started (an
// interrupt sent from outside; the terminal itself sends none). Installed
// before curses starts, which then leaves these signals to us. False when
// the pipe cannot be made.
bool install();
bool installed();
// Whether SIGXFSZ was ignored before install() ignored it; commands get it
// back as it was.
bool file_size_signal_was_ignored();
// Readable when a signal has come since the last take().
int wake_fd();
// Everything that has come since the last call; never blocks.
Pending take();
// Ends the process as the signal would have: default disposition, raised.
[[noreturn]] void die_of(int signal);

}  // namespace hs::terminal_signals
