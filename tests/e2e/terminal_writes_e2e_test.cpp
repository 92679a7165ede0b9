// The program on a pseudo-terminal under strace: each answer reaches the
// terminal in one write, and is the only write the program makes for it
// (curses' pieces never become system calls). Over a network link every
// write may travel as a packet of its own, and each is a system call.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_terminal.h"
#include "support/strace_log.h"

namespace hs::test {
namespace {

const char* strace_path() {
    for (const char* path : {"/usr/bin/strace", "/bin/strace"})
        if (access(path, X_OK) == 0) return path;
    return nullptr;
}

// One key of the script and the text its answer shows. Every answer is a
// single write, so once the text has come the whole answer has, and the
// program waits for the next key: no two keys meet in one read.
struct Step {
    const char* what;
    const char* keys;
    const char* shows;  // null: the program ends
};

// The demo data file: key 1 runs pwd, a command that needs no input.
const Step kSteps[] = {
    {"PgUp, a page turn", "\x1b[5~", "10- 18"},
    {"Right, the pane switch", "\x1b[C", "OPERATION PANE ENABLED"},
    {"?, a message", "?", "RELEASE NUMBER"},
    {";, the whole screen again", ";", "HOPSCOTTER PROGRAMMABLE"},
    {"], a one-key prompt", "]", "REPROGRAM WHICH?"},
    {"A, a prompt with its field", "A", "KEY DESCRIPTION?"},
    {"Esc in a field, the next prompt", "\x1b", "CONTENTS OF KEY"},
    {"Esc in a field, a message", "\x1b", "RETAINED"},
    {"1, a command starts", "1", "PRESS ANY KEY TO RETURN"},
    {"a key after the command, the program's screen", " ", "HOPSCOTTER PROGRAMMABLE"},
    {"Esc, the end", "\x1b", nullptr},
};

TEST(TerminalWrites, EveryAnswerReachesTheTerminalInOneWrite) {
    const char* strace = strace_path();
    if (!strace) GTEST_SKIP() << "strace is not installed (scripts/setup.sh test installs it)";
    TempDir drive;
    write_file(drive.file("hopper.dat"),
               read_file(std::string(HS_SOURCE_DIR) + "/demo/hopper.dat"));
    const std::string log = drive.file("strace.log");
    PtyTerminalOptions options;
    options.answers_attributes = false;  // a terminal that answers nothing: no reads but the keys
    options.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}, {"HOME", drive.path()}};
    PtyTerminal terminal(traced(strace, log, {HS_BINARY}), drive.path(), options);
    ASSERT_TRUE(terminal.output_until("HOPSCOTTER PROGRAMMABLE"));
    for (const Step& step : kSteps) {
        const size_t mark = terminal.output().size();
        terminal.send(step.keys);
        if (step.shows) {
            ASSERT_TRUE(terminal.output_until(step.shows, mark)) << step.what;
        }
    }
    const int status = terminal.wait_exit();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The first frame (with the terminal queries after it), each key's
    // answer, and the command's two sides: the screen handed over before it
    // runs, and the return prompt once it has ended.
    std::vector<std::string> expected = {"the first frame"};
    for (const Step& step : kSteps) expected.push_back(step.what);
    expected.insert(expected.end() - 2, "the command's return prompt");
    const std::string trace = read_file(log);
    const std::vector<AnswerWrites> answers = writes_per_answer(trace);
    ASSERT_EQ(answers.size(), expected.size());
    EXPECT_EQ(answers[10].start, AnswerWrites::Start::kChildEnded);
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].terminal_writes, 1) << expected[i];
        EXPECT_GT(answers[i].terminal_bytes, 0u) << expected[i];
    }
    // curses paints into a file of its own (strace -y names it): none of
    // its pieces may become a system call of their own.
    EXPECT_FALSE(std::regex_search(trace, std::regex(R"(write\(\d+</dev/null>)"))) << trace;
}

}  // namespace
}  // namespace hs::test
