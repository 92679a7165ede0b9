// The program on a pseudo-terminal whose other side the test plays: a
// terminal with the progressive-enhancement keyboard protocol, which answers
// the program's queries and sends Esc as ESC [ 27 u, and terminals without
// it. The program asks once its first frame is out, without waiting; with
// an answer it pushes the "disambiguate escape codes" flag, pops it before
// every command and on every way out, and pushes it again afterwards; Esc
// then leaves at once, however long ESCDELAY is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/pty_terminal.h"
#include "support/screens.h"

namespace hs::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kQueries = "\x1b[?u\x1b[c";
constexpr const char* kPush = "\x1b[>1u";
constexpr const char* kPop = "\x1b[<u";
constexpr const char* kEnterAlternate = "\x1b[?1049h";
constexpr const char* kLeaveAlternate = "\x1b[?1049l";
constexpr const char* kProtocolEsc = "\x1b[27u";

size_t count_of(const std::string& out, const std::string& piece) {
    size_t n = 0;
    for (size_t at = out.find(piece); at != std::string::npos; at = out.find(piece, at + 1)) ++n;
    return n;
}

class KeyboardProtocol : public ::testing::Test {
  protected:
    // The program on drive C, a temporary directory holding the data file
    // (none when data is empty), with ESCDELAY as long as it can be: ten
    // seconds, far beyond the time every test here allows for leaving.
    std::unique_ptr<PtyTerminal> start(bool protocol, const std::string& data,
                                       const char* escdelay = "10000") {
        if (!data.empty()) write_file(drive_.file("hopper.dat"), data);
        PtyTerminalOptions options;
        options.keyboard_protocol = protocol;
        options.env = {
            {"HOPSCOTTER_DRIVE_C", drive_.path()}, {"HOME", drive_.path()}, {"ESCDELAY", escdelay}};
        auto terminal = std::make_unique<PtyTerminal>(std::vector<std::string>{HS_BINARY},
                                                      drive_.path(), options);
        EXPECT_TRUE(terminal->started());
        return terminal;
    }

    static std::string data_file(const std::string& key_a_contents = "") {
        return DataFileBuilder().contents(0, 0, key_a_contents).bytes();
    }

    TempDir drive_;
};

TEST_F(KeyboardProtocol, EscLeavesAtOnceAndTheFlagIsPoppedOnTheWayOut) {
    auto terminal = start(true, data_file());
    ASSERT_TRUE(terminal->output_until(kPush)) << testing::PrintToString(terminal->output());
    // The queries follow the first frame; the flag follows the answer.
    const std::string& out = terminal->output();
    EXPECT_TRUE(in_order(out, {kEnterAlternate, kTitle, kQueries, kPush}));
    EXPECT_EQ(count_of(out, kQueries), 1u);

    terminal->send(kProtocolEsc);
    const int status = terminal->wait_exit(5000);  // ESCDELAY would take ten seconds
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(in_order(terminal->output(), {kPush, kPop, kLeaveAlternate}));
    EXPECT_EQ(count_of(terminal->output(), kPush), count_of(terminal->output(), kPop));
}

// Every command runs with the flag popped, and the terminal gets it pushed
// again once the program's screen is back; the prompt after the command
// takes a key as the terminal then sends it.
TEST_F(KeyboardProtocol, TheFlagIsPoppedAroundEveryCommand) {
    auto terminal = start(true, data_file("printf COMMAND-RAN"));
    ASSERT_TRUE(terminal->output_until(kPush));
    for (int command = 1; command <= 2; ++command) {
        SCOPED_TRACE(command);
        const size_t mark = terminal->output().size();
        terminal->send("a");
        ASSERT_TRUE(terminal->output_until(kReturnPrompt, mark));
        terminal->send("x");
        ASSERT_TRUE(terminal->output_until(kPush, mark)) << "pushed again";
        EXPECT_TRUE(in_order(
            terminal->output().substr(mark),
            {kPop, kLeaveAlternate, "COMMAND-RAN", kReturnPrompt, kEnterAlternate, kTitle, kPush}));
    }
    terminal->send(kProtocolEsc);
    const int status = terminal->wait_exit(5000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(count_of(terminal->output(), kPush), 3u);
    EXPECT_EQ(count_of(terminal->output(), kPop), 3u);
}

// With the protocol, Esc, Enter and Backspace come with their modifiers,
// and act as the PC's keys do: Shift+Esc cancels a field, Shift+Backspace
// deletes, Ctrl+Enter (a line feed) types nothing, Shift+Enter accepts, and
// Ctrl+Esc leaves at once.
TEST_F(KeyboardProtocol, ModifiedEscEnterAndBackspaceActAsOnThePc) {
    auto terminal = start(true, data_file("printf '[%s]' $"));
    ASSERT_TRUE(terminal->output_until(kPush));
    size_t mark = terminal->output().size();
    terminal->send("a");
    ASSERT_TRUE(terminal->output_until("PARAMETER #1?", mark));
    terminal->send("x\x1b[27;2u");
    ASSERT_TRUE(terminal->output_until("COMMAND CANCELED", mark));

    mark = terminal->output().size();
    terminal->send("a");
    ASSERT_TRUE(terminal->output_until("PARAMETER #1?", mark));
    terminal->send("xy\x1b[127;2u\x1b[13;5uz\x1b[13;2u");
    ASSERT_TRUE(terminal->output_until(kReturnPrompt, mark));
    EXPECT_THAT(terminal->output().substr(mark), HasSubstr("[xz]"));
    terminal->send("q");
    ASSERT_TRUE(terminal->output_until(kTitle, terminal->output().find(kReturnPrompt, mark)));

    terminal->send("\x1b[27;5u");
    const int status = terminal->wait_exit(5000);  // ESCDELAY would take ten seconds
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KeyboardProtocol, HangUpAndTerminationPopTheFlag) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        auto terminal = start(true, data_file());
        ASSERT_TRUE(terminal->output_until(kPush));
        kill(terminal->pid(), signal);
        const int status = terminal->wait_exit(5000);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(in_order(terminal->output(), {kPush, kPop, kLeaveAlternate}));
    }
}

// A start that fails (no data file) still shows its message and waits for a
// key with the flag pushed, and pops it before it ends.
TEST_F(KeyboardProtocol, AFailedStartPopsTheFlag) {
    auto terminal = start(true, "");
    ASSERT_TRUE(terminal->output_until("FILE ACCESS ERROR"));
    ASSERT_TRUE(terminal->output_until(kPush));
    terminal->send(kProtocolEsc);
    const int status = terminal->wait_exit(5000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(in_order(terminal->output(), {kPush, kPop, kLeaveAlternate}));
}

// A terminal that answers only the device attributes request, and one that
// answers nothing: no flag is pushed or popped, and Esc is what it always
// was, a lone byte the program tells from a sequence by waiting.
TEST_F(KeyboardProtocol, ATerminalWithoutItKeepsTheUsualKeys) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answers the attributes request" : "answers nothing");
        write_file(drive_.file("hopper.dat"), data_file());
        PtyTerminalOptions options;
        options.answers_attributes = answers;
        options.env = {
            {"HOPSCOTTER_DRIVE_C", drive_.path()}, {"HOME", drive_.path()}, {"ESCDELAY", "2000"}};
        PtyTerminal terminal({HS_BINARY}, drive_.path(), options);
        ASSERT_TRUE(terminal.output_until(kQueries));
        terminal.settle();
        // An Esc, then the rest of Down a moment later: one key, Down.
        terminal.send("\x1b");
        usleep(100 * 1000);
        const size_t mark = terminal.output().size();
        terminal.send("[B");
        EXPECT_TRUE(terminal.output_until("DIRECTORY KEYS  82- 90", mark));
        terminal.send("\x1b");
        const int status = terminal.wait_exit(10000);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_THAT(terminal.output(), Not(HasSubstr(kPush)));
        EXPECT_THAT(terminal.output(), Not(HasSubstr(kPop)));
    }
}

// The answers come late, while a field waits, and in pieces further apart
// than ESCDELAY: they are still answers, not typed text, and the flag goes
// on when the answer is whole.
TEST_F(KeyboardProtocol, LateAnswersInPiecesDuringAFieldAreNoKeys) {
    write_file(drive_.file("hopper.dat"), data_file("echo $"));
    PtyTerminalOptions options;
    options.answers_attributes = false;  // the test answers by hand
    options.env = {{"HOPSCOTTER_DRIVE_C", drive_.path()}, {"HOME", drive_.path()}};
    PtyTerminal terminal({HS_BINARY}, drive_.path(), options);
    ASSERT_TRUE(terminal.output_until(kQueries));
    terminal.send("a");
    ASSERT_TRUE(terminal.output_until("PARAMETER #1?"));
    terminal.send("x");
    for (const char* piece : {"\x1b[?", "1", "u", "\x1b[?6", "2;22", "c"}) {
        terminal.send(piece);
        usleep(80 * 1000);  // beyond ESCDELAY's 25 ms
    }
    ASSERT_TRUE(terminal.output_until(kPush));
    terminal.send("y" + std::string(PtyTerminal::kAttributesAnswer) + "z\r");
    ASSERT_TRUE(terminal.output_until(kReturnPrompt));
    EXPECT_TRUE(in_order(terminal.output(), {"PARAMETER #1?", "xyz\r\n", kReturnPrompt}));
    terminal.send("q");
    terminal.send(kProtocolEsc);
    const int status = terminal.wait_exit(5000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace hs::test
