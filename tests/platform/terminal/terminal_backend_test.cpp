// The terminal backend's way in and out on a pseudo-terminal: opening (or
// refusing to), the end, the signals that end or stop the run, an exception
// that nothing catches.
#include <gtest/gtest.h>

#include "backend_on_pty.h"

namespace hs {
namespace {

using namespace test;

TEST(TerminalBackend, OpenRefusesWithOneLineAndLeavesTheTerminalAlone) {
    const struct {
        const char* what;
        Env env;
        int redirect_fd;  // made /dev/null before open, or -1
        std::string error;
    } cases[] = {
        {"stdin", kXterm, 0, "hopscotter: standard input is not a terminal"},
        {"stdout", kXterm, 1, "hopscotter: standard output is not a terminal"},
        {"unknown", with(kXterm, "TERM", "no-such-terminal"), -1,
         "hopscotter: unknown terminal type 'no-such-terminal'"},
        {"unset", with(kXterm, "TERM", "(unset)"), -1, "hopscotter: TERM is not set"},
        {"dumb", with(kXterm, "TERM", "dumb"), -1,
         "hopscotter: terminal type 'dumb' cannot place the cursor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(25, 80, c.env, [&](const Child& me) {
            if (c.redirect_fd >= 0) dup2(open("/dev/null", O_RDWR), c.redirect_fd);
            TerminalBackend backend(read_platform_settings());
            char error[256] = "";
            me.report(backend.open(error, sizeof error) ? "opened" : error);
        });
        ASSERT_TRUE(child.started());
        const struct termios before = child.modes();
        EXPECT_EQ(child.next_report(), c.error);
        EXPECT_EQ(child.wait_exit(), 0);
        EXPECT_EQ(child.output(), "");
        const struct termios after = child.modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
}

// end() leaves the alternate screen, shows the cursor, puts the modes back
// as they were found and only then prints the kept lines, each whole
// however long, in their visible form.
TEST(TerminalBackend, EndRestoresTheTerminalThenPrintsTheKeptLines) {
    const std::string long_line = "hopscotter: /d/" + std::string(3000, 'a') +
                                  " had been changed; that version is kept in /r/" +
                                  std::string(3000, 'b') + "\x1b[5m";
    const std::string long_shown = long_line.substr(0, long_line.size() - 4) + "\\x1b[5m";
    PtyChild child(25, 80, kXterm, [&](const Child& me) {
        char go[8];
        if (read(0, go, sizeof go) <= 0) _exit(91);  // the parent has seen the modes
        auto backend = open_backend(me);
        Console console;
        console.hide_cursor();
        write_at(console, 1, 1, "THE SCREEN");
        present(*backend, console);
        backend->note_for_exit("first kept line");
        backend->note_for_exit(long_line.c_str());
        backend->note_for_exit("second kept line");
        backend->end(3);
    });
    const struct termios found = child.modes();
    EXPECT_TRUE(found.c_lflag & ICANON);
    child.send("go\n");
    ASSERT_EQ(child.next_report(), "open");
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string& out = child.output();
    const size_t entered = out.find(kEnterAlternate);
    const size_t shown = out.find("THE SCREEN");
    const size_t left = out.rfind(kLeaveAlternate);
    const size_t notes = out.find("first kept line\r\n" + long_shown + "\r\nsecond kept line\r\n");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(notes, std::string::npos) << testing::PrintToString(out);
    EXPECT_LT(entered, shown);
    EXPECT_LT(shown, left);
    EXPECT_LT(left, notes);
    EXPECT_GT(out.rfind(kShowCursor), out.rfind(kHideCursor));
    const struct termios after = child.modes();
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
}

// A hang-up or a termination while the program waits: the hook runs first
// (and may keep a line), so that what it saves does not wait for the
// terminal; then the terminal is restored, and the process ends of the
// signal.
TEST(TerminalBackend, HangUpAndTerminationCallTheHookThenRestoreTheTerminal) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        PtyChild child(25, 80, kXterm, [](const Child& me) {
            auto backend = open_backend(me);
            static const Child* reporter = &me;
            static TerminalBackend* terminal = backend.get();
            backend->set_signal_hook(
                [](void*, int sig) {
                    reporter->report("hook " + std::to_string(sig) +
                                     (terminal->is_open() ? " open" : " closed"));
                    terminal->note_for_exit("the rescue line");
                },
                nullptr);
            Console console;
            write_at(console, 1, 1, "THE SCREEN");
            backend->wait_keystroke(console, {});
            me.report("not ended");
        });
        ASSERT_EQ(child.next_report(), "open");
        ASSERT_TRUE(child.output_until("THE SCREEN"));
        kill(child.pid(), signal);
        EXPECT_EQ(child.next_report(), "hook " + std::to_string(signal) + " open");
        const int status = child.wait_exit();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        const std::string& out = child.output();
        const size_t left = out.rfind(kLeaveAlternate);
        ASSERT_NE(left, std::string::npos);
        EXPECT_NE(out.find("the rescue line", left), std::string::npos);
        EXPECT_TRUE(child.modes().c_lflag & ICANON);
    }
}

// A terminal that takes no more output is as gone as one that hangs up:
// the run ends so, at once, the hook called and the modes of the terminal
// it reads from restored, instead of drawing into nothing and waiting for
// a key.
TEST(TerminalBackend, ATerminalThatTakesNoMoreOutputEndsTheRunAsAHangUp) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        // The output goes to a second terminal, whose other side is closed
        // before the first picture; it is no controlling terminal, so no
        // hang-up comes of it.
        int master = -1, slave = -1;
        struct winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) _exit(92);
        dup2(slave, STDOUT_FILENO);
        auto backend = open_backend(me);
        static const Child* reporter = &me;
        backend->set_signal_hook(
            [](void*, int sig) { reporter->report("hook " + std::to_string(sig)); }, nullptr);
        close(master);
        const Keystroke k = backend->wait_keystroke(Console{}, {});
        me.report("read " + key_text(k));
        backend->end(0);
    });
    ASSERT_EQ(child.next_report(), "open");
    child.send("q");  // what a backend that went on would read
    EXPECT_EQ(child.next_report(), "hook " + std::to_string(SIGHUP));
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_TRUE(child.modes().c_lflag & ICANON);
}

// The body run as a shell with job control runs a program: in a process
// group of its own, in the terminal's foreground. When the program stops,
// the shell takes the terminal back and reports "stopped"; at the parent's
// go it gives the terminal to the program again and continues it. It ends
// with the program's exit status.
void as_a_job(const Child& me, const std::function<void()>& program) {
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from the background
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(STDIN_FILENO) != getpid()) usleep(1000);
        signal(SIGTTOU, SIG_DFL);
        program();
        _exit(0);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(92);
        if (!WIFSTOPPED(status)) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 93);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        me.report("stopped");
        me.wait_for_go();
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}

// A stop (Ctrl+Z, kill -TSTP): before the program stops, its modes go off
// and the terminal is as it was found, the normal screen and the cooked
// modes back, so that the shell's prompt works; once it is continued, its
// screen comes back whole, with its modes on again, and keys are read as
// before.
TEST(TerminalBackend, AStopHandsTheTerminalToTheShellAndAContinueTakesItBack) {
    const std::string modes_on =
        "\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[?2004h\x1b[?1000h\x1b[?1006h";
    const std::string modes_off =
        "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1036l\x1b[?1036r\x1b[?1l\x1b>";
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        as_a_job(me, [&] {
            auto backend = open_backend(me);
            me.report(std::to_string(getpid()));
            Console console;
            console.hide_cursor();
            write_at(console, 1, 1, "THE SCREEN");
            report_keys_until_q(me, *backend, console);
        });
    });
    ASSERT_EQ(child.next_report(), "open");
    const pid_t program = std::stoi(child.next_report());
    ASSERT_TRUE(child.output_until(modes_on));
    child.settle();
    size_t mark = child.output().size();
    kill(program, SIGTSTP);
    ASSERT_EQ(child.next_report(), "stopped");
    child.settle();
    EXPECT_TRUE(in_order(child.output().substr(mark), {modes_off, kLeaveAlternate, kLeftoversOff}));
    EXPECT_TRUE(child.modes().c_lflag & ICANON);
    EXPECT_TRUE(child.modes().c_lflag & ECHO);

    mark = child.output().size();
    child.go();
    ASSERT_TRUE(child.output_until(modes_on, mark));
    EXPECT_TRUE(in_order(child.output().substr(mark), {kEnterAlternate, "THE SCREEN", modes_on}));
    EXPECT_FALSE(child.modes().c_lflag & ICANON);
    child.send("\x1b[A");
    EXPECT_EQ(child.next_report(), "0 72");
    child.send("q");
    EXPECT_EQ(child.next_report(), "113 0");
    EXPECT_EQ(child.wait_exit(), 0);
}

// An exception that nothing catches still leaves the terminal restored.
TEST(TerminalBackend, AnEscapingExceptionRestoresTheTerminal) {
    PtyChild child(25, 80, kXterm, [](const Child& me) {
        auto backend = open_backend(me);
        Console console;
        write_at(console, 1, 1, "THE SCREEN");
        present(*backend, console);
        // As if from main: here the test framework would catch it first.
        static void (*fail)() = [] { throw std::runtime_error("unexpected"); };
        [&]() noexcept { fail(); }();
    });
    ASSERT_EQ(child.next_report(), "open");
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string& out = child.output();
    EXPECT_GT(out.rfind(kLeaveAlternate), out.find("THE SCREEN"));
    EXPECT_TRUE(child.modes().c_lflag & ICANON);
}

}  // namespace
}  // namespace hs
