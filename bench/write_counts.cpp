/*
 * Plays one scripted session under strace on a pty, ignores the answers read there, and takes the
 * result from the log once the session has ended.
 */
#include "write_counts.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pty_session.h"

namespace bench {

WriteCountRun count_writes(const std::string& strace, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& dir,
                           const std::vector<std::string>& keys, const std::string& command_key,
                           int quiet_ms) {
    WriteCountRun run;
    const std::string log = dir + "/strace.log";
    {
        PtySession pty;
        const double t0 = pty.spawn(hs::test::traced(strace, log, argv), env, dir);
        if (t0 < 0) return run;
        pty.read_answer(t0, quiet_ms, 10000);
        for (const std::string& k : keys) pty.send(k, quiet_ms, 5000);
        if (!command_key.empty()) {
            // The command runs between its key and the return prompt.
            pty.send(command_key, quiet_ms, 10000);
            pty.send(" ", quiet_ms, 5000);
        }
        pty.send("\033", 3000, 5000);
        // The log is read only after this wait, since the last writes may not be in it while
        // strace still runs.
        pty.wait_exit(5000);
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    unlink(log.c_str());
    run.answers = hs::test::writes_per_answer(text.str());
    // The first frame and the Esc add two answers to the keys, a command three more: 4 keys need
    // 6, or 9 with a command.
    run.counted = run.answers.size() == keys.size() + (command_key.empty() ? 2 : 5);
    return run;
}

}  // namespace bench
