// What the program needs from the outside world beyond the cell model: a
// terminal (or a script standing in for one) that shows the model and gives
// keystrokes, a clock, a command interpreter and the end of the process.
// The terminal backend provides it for real; tests use the scripted one.
#pragma once

#include <cstdint>

#include "platform/pc/key_wait.h"
#include "platform/pc/keystroke.h"
#include "platform/system/command_end.h"

namespace hs {

class Console;

// The end of the program, thrown by a backend whose caller goes on after it:
// a test or fuzz target, or a command-line tool that reports it itself.
struct ProgramEnded {
    int status;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Shows the model, then blocks until a keystroke arrives. What waits
    // decides what a paste or the mouse gives (key_wait.h); whatever comes,
    // the result is a PC keystroke.
    virtual Keystroke wait_keystroke(const Console& console, const KeyWait& wait) = 0;
    // Shows the model now, without waiting for anything or acting on a
    // signal: for a progress message in the middle of a long pass. A
    // backend without a screen of its own shows nothing.
    virtual void show(const Console& console) { (void)console; }
    // Acts on a signal that ends the program, if one has come, in the middle
    // of a long pass that no wait breaks into (the read of a large data
    // file), as a wait would: the terminal backend ends the run. A backend
    // that leaves signals their own actions has nothing to do.
    virtual void answer_ending() {}
    // Milliseconds since start, from a monotonic clock.
    virtual int32_t clock_ms() = 0;
    // Shows the model, then sleeps until clock_ms() reaches the given time.
    virtual void sleep_until(const Console& console, int32_t deadline_ms) = 0;
    // Runs one command line (already in the host's encoding) in the host
    // directory given; tells how the interpreter ended, or that it could
    // not be started.
    virtual CommandEnd run_command(Console& console, const char* line,
                                   const char* host_directory) = 0;
    // Keeps one line for standard error, printed once the terminal is
    // restored at the end of the run (the terminal would hide it before).
    virtual void note_for_exit(const char* line) = 0;
    // The terminal may no longer show what was last sent (something else
    // wrote over it): the next time the model is shown, it goes out whole.
    virtual void repaint_terminal() = 0;
    // Ends the run with the status. The terminal backend restores the
    // terminal and exits; the scripted backend lets the test see the end.
    [[noreturn]] virtual void end(int status) = 0;
};

}  // namespace hs
