// The platform services in one place: the console model, the keyboard, the
// drives, and through the backend the clock, the command interpreter and the
// end of the process. Nothing else in the program touches the terminal, the
// host's directories, processes or the clock.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/files/drives.h"
#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"

namespace hs {

// The longest command line the interpreter is given.
constexpr int kCommandLineMax = 121;

class Platform {
  public:
    explicit Platform(Backend& backend) : backend_(backend), keyboard_(backend, console_) {}

    Console& console() { return console_; }
    Keyboard& keyboard() { return keyboard_; }
    Drives& drives() { return drives_; }
    Backend& backend() { return backend_; }

    // The text, ": ", the reason of the last failed directory operation and
    // a line end, on the console's error stream at the screen cursor.
    void report_error(const char* text);
    int32_t read_clock() { return backend_.clock_ms(); }
    // Shows the console now, for a progress message of a long pass.
    void show_now() { backend_.show(console_); }
    // The whole screen goes to the terminal again at the next update, for
    // when something outside the program may have written over it.
    void repaint_terminal() { backend_.repaint_terminal(); }
    // Waits 300 ms; keys typed meanwhile stay queued.
    void pause();
    // Runs a code page 437 command line in the current directory and tells
    // how it ended. A line of more than 121 characters is not run.
    CommandEnd run_command(const char* line);
    [[noreturn]] void end_program(int status) {
        backend_.end(status);
        std::abort();  // a backend's end never comes back
    }

  private:
    Backend& backend_;
    Console console_;
    Drives drives_;
    Keyboard keyboard_;
};

}  // namespace hs
