// Test support: the built program run under ptrace and stopped as it is
// about to make its nth system call, where it gets a signal: a kill -9 or a
// termination at an exact moment rather than a random one. Run for every n
// from the first system call to the last, a test meets every state the
// program can leave behind.
#pragma once

#include "support/started_program.h"

namespace hs::test {

struct TracedEnd {
    enum Outcome {
        kSignalled,  // the nth system call came and the signal was sent there
        kEnded,      // the program ended before its nth system call
        kRefused,    // the system does not let the test trace it
    } outcome;
    int calls;   // the system calls the program had begun, the nth included
    int status;  // its wait status
};

// Starts the program as StartedProgram does and sends it the signal as it
// is about to make its nth system call after its start (n from 1), then
// lets it run on to its end (for a signal that the program holds back or
// handles) with a generous deadline; a program still running then is
// killed.
TracedEnd signal_at_system_call(const ProgramStart& start, int n, int signal);

}  // namespace hs::test
