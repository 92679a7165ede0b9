// The codeword's question on the controlling terminal: each case runs
// read_secret in a child whose controlling terminal is a pty that the test
// types on, and reads what the child says back on it.
#include "platform/system/tty_prompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/pty_terminal.h"

namespace hs {
namespace {

constexpr const char* kPrompt = "Codeword: ";

// Asks for the secret, says on the terminal what came back, then reads one
// more line from the terminal, as the next question would, and says it.
void ask_then_read_on() {
    char secret[64];
    const SecretStatus status = read_secret(kPrompt, secret, sizeof secret);
    std::printf("[%s:%s]\n", status == SecretStatus::kRead ? "read" : "failed", secret);
    std::fflush(stdout);
    char line[64] = "";
    if (std::fgets(line, sizeof line, stdin)) line[std::strcspn(line, "\n")] = '\0';
    std::printf("[next:%s]\n", line);
    std::fflush(stdout);
}

// What is typed after the secret's Enter is the next reader's: putting the
// echo back throws none of it away.
TEST(ReadSecret, WhatIsTypedAfterTheSecretIsKeptForTheNextRead) {
    test::PtyTerminal terminal(ask_then_read_on, {});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.output_until(kPrompt));
    terminal.send("secret\nahead\n");
    ASSERT_TRUE(terminal.output_until("[read:secret]")) << terminal.output();
    terminal.settle();
    terminal.send("later\n");  // so that a read that lost "ahead" ends too
    EXPECT_TRUE(terminal.output_until("[next:")) << terminal.output();
    EXPECT_THAT(terminal.output(), testing::HasSubstr("[next:ahead]")) << terminal.output();
    EXPECT_THAT(terminal.output(), testing::Not(testing::HasSubstr("secret\r\n")))
        << "the secret is not echoed";
    EXPECT_EQ(terminal.wait_exit(), 0);
}

// A signal that would end the program, a realtime one too, finds the echo
// back on before it ends it; one that was ignored when the program started
// (nohup) stays ignored, and the question goes on.
TEST(ReadSecret, AnEndingSignalFindsTheEchoBackAndAnIgnoredOneChangesNothing) {
    for (const int ending : {SIGTERM, SIGRTMIN + 1}) {
        SCOPED_TRACE(ending);
        test::PtyTerminal terminal(ask_then_read_on, {});
        ASSERT_TRUE(terminal.output_until(kPrompt));
        kill(terminal.pid(), ending);
        const int status = terminal.wait_exit();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), ending);
        EXPECT_TRUE(terminal.modes().c_lflag & ECHO);
    }
    {
        SCOPED_TRACE("SIGHUP, ignored");
        test::PtyTerminal terminal(
            [] {
                signal(SIGHUP, SIG_IGN);
                ask_then_read_on();
            },
            {});
        ASSERT_TRUE(terminal.output_until(kPrompt));
        kill(terminal.pid(), SIGHUP);
        terminal.settle();
        terminal.send("secret\n");
        EXPECT_TRUE(terminal.output_until("[read:secret]")) << terminal.output();
        terminal.send("next\n");
        EXPECT_TRUE(terminal.output_until("[next:next]")) << terminal.output();
        EXPECT_EQ(terminal.wait_exit(), 0);
    }
}

// A signal that comes before the read waits, here while a prompt longer
// than the terminal takes at once is still going out, still ends the
// question at once, with the echo back, instead of waiting for an Enter.
TEST(ReadSecret, ASignalThatComesBeforeTheReadWaitsStillEndsIt) {
    static const std::string long_prompt(1 << 20, 'x');
    test::PtyTerminal terminal(
        [] {
            char secret[64];
            read_secret(long_prompt.c_str(), secret, sizeof secret);
            std::printf("[not ended]\n");
        },
        {});
    ASSERT_TRUE(terminal.output_until("xxxx"));  // the prompt has begun
    kill(terminal.pid(), SIGTERM);
    const int status = terminal.wait_exit();  // reads the rest of the prompt
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(terminal.modes().c_lflag & ECHO);
}

}  // namespace
}  // namespace hs
