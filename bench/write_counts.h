// How many writes each answer of the program takes to reach the terminal:
// one run of its own under strace (slowed by it, so never timed), the same
// keys as the timed runs, then a command and the key back from it. The
// writes are read from strace's log (tests/support/strace_log.h).
#pragma once

#include <string>
#include <vector>

#include "support/strace_log.h"

namespace bench {

struct WriteCountRun {
    bool counted = false;  // strace ran and the log held every answer
    // In order: the first frame; one for each of keys; when a command key
    // was given, its answer, the return prompt after the command and the
    // key back to the program; last, the lone Esc that ends the program.
    std::vector<hs::test::AnswerWrites> answers;
};

// Runs argv under strace in dir with env, sends each of keys and reads its
// answer (complete after quiet_ms of quiet); then, when command_key is not
// empty, that key and a space after its return prompt; then a lone Esc.
WriteCountRun count_writes(const std::string& strace, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& dir,
                           const std::vector<std::string>& keys, const std::string& command_key,
                           int quiet_ms);

}  // namespace bench
