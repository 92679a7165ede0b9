// How a command the program ran came to its end, told apart as a shell's
// status cannot tell them (exit 137 or signal 9).
#pragma once

namespace hs {

struct CommandEnd {
    enum How { kNotRun, kExited, kSignalled };
    // kNotRun: the interpreter could not be started, or the line was refused.
    How how = kNotRun;
    int number = 0;  // the exit status, or the signal
    // A command that ran and did not end with status 0.
    bool failed() const { return how == kSignalled || (how == kExited && number != 0); }
};

// The end a wait status (waitpid's) tells of.
CommandEnd command_end(int wait_status);

// What the system calls a signal ("Killed" for 9), in English whatever the
// locale; null for a number it has no name for.
const char* signal_description(int signal);

}  // namespace hs
