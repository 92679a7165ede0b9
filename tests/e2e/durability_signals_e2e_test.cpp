// Nothing the user typed is lost on a real terminal when a signal ends the
// run: hang-ups and terminations with unsaved keys, a command running at
// that moment, a terminal that stopped reading, and no codeword in a core
// file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/durability_fixture.h"
#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/not_files.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using namespace durability;
using testing::HasSubstr;
using testing::StartsWith;

// ---------------------------------------------------------------------------
// Hang-ups and terminations

// Every signal whose default action ends the program: the terminal is
// restored, the unsaved keys go to a rescue copy, one line says so, and the
// program ends as the signal would. Each signal is a test of its own, so
// that they run side by side.
struct FatalSignal {
    int signal;
    const char* why;  // what the line on standard error says
};

void PrintTo(const FatalSignal& s, std::ostream* out) {
    *out << sigabbrev_np(s.signal);
}

class FatalSignalEndToEnd : public DurabilityEndToEnd,
                            public ::testing::WithParamInterface<FatalSignal> {};

TEST_P(FatalSignalEndToEnd, RestoresTheTerminalAndPutsUnsavedKeysInARescueCopy) {
    const FatalSignal& c = GetParam();
    write_file(drive_.file("hopper.dat"), sample().bytes());
    // A rescue copy from an earlier run is kept; SIGQUIT and SIGXCPU would
    // leave a core file.
    write_file(drive_.file("hopper.rescue.1"), "earlier");
    const std::string rescue = drive_.file("hopper.rescue.2");
    START_OR_SKIP(session, "ulimit -c 0; ");
    change_key_a(*session);

    ASSERT_EQ(kill(session->program_pid(), c.signal), 0);
    ASSERT_TRUE(session->wait_exit()) << session->screen();
    EXPECT_EQ(session->exit_status(), 128 + c.signal);
    expect_restored(*session);

    EXPECT_EQ(read_file(rescue), changed());
    EXPECT_EQ(mode_of(rescue), 0600u);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), "earlier");
    EXPECT_EQ(names_in(drive_.path()),
              (std::set<std::string>{"hopper.dat", "hopper.rescue.1", "hopper.rescue.2"}));
    EXPECT_EQ(standard_error(), std::string("hopscotter: ") + c.why +
                                    "; the unsaved changes were written to " + rescue + "\n");
}

INSTANTIATE_TEST_SUITE_P(EverySignal, FatalSignalEndToEnd,
                         ::testing::Values(FatalSignal{SIGHUP, "the terminal hung up"},
                                           FatalSignal{SIGINT, "interrupted"},
                                           FatalSignal{SIGQUIT, "ended by SIGQUIT"},
                                           FatalSignal{SIGTERM, "terminated"},
                                           FatalSignal{SIGUSR1, "ended by SIGUSR1"},
                                           FatalSignal{SIGUSR2, "ended by SIGUSR2"},
                                           FatalSignal{SIGALRM, "ended by SIGALRM"},
                                           FatalSignal{SIGPIPE, "ended by SIGPIPE"},
                                           FatalSignal{SIGXCPU, "ended by SIGXCPU"},
                                           FatalSignal{SIGVTALRM, "ended by SIGVTALRM"},
                                           FatalSignal{SIGPROF, "ended by SIGPROF"}),
                         [](const ::testing::TestParamInfo<FatalSignal>& info) {
                             return std::string(sigabbrev_np(info.param.signal));
                         });

// About a million and a half resizes, then a termination: it is acted on,
// not lost behind them.
TEST_F(DurabilityEndToEnd, ATerminationAfterAFloodOfResizesEndsTheProgram) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    change_key_a(*session);
    const pid_t pid = session->program_pid();
    for (int i = 0; i < 1500000; ++i)
        if (kill(pid, SIGWINCH) != 0) break;
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(session->wait_exit(30000)) << "the termination was not acted on";
    EXPECT_EQ(session->exit_status(), 128 + SIGTERM);
    expect_restored(*session);
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
}

// Whether the process is blocked in a write (from /proc; false when that
// cannot be read).
bool blocked_in_write(pid_t pid) {
    const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
    return !call.empty() && std::atol(call.c_str()) == SYS_write;
}

// The terminal stops reading (its tmux server is stopped) while the program
// has a screen to send: the program blocks in its write. A termination then
// still ends it at once: the rescue copy is written and the program ends
// before the terminal reads again; when it does, it is restored.
TEST_F(DurabilityEndToEnd, ATerminationWhileTheTerminalHasStoppedReadingEndsTheProgram) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    change_key_a(*session);
    const pid_t pid = session->program_pid();
    const pid_t server = session->server_pid();
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    struct Resume {
        pid_t server;
        ~Resume() { kill(server, SIGCONT); }
    } resume{server};

    // Each resize repaints the whole screen, until the terminal takes no more.
    bool blocked = false;
    for (int i = 0; i < 2000 && !blocked; ++i) {
        kill(pid, SIGWINCH);
        usleep(2000);
        blocked = blocked_in_write(pid);
    }
    if (!blocked) GTEST_SKIP() << "the program could not be seen blocked in a write";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(session->wait_exit(5000)) << "the program waits for the terminal";
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    EXPECT_THAT(standard_error(), HasSubstr(drive_.file("hopper.rescue.1")));

    kill(server, SIGCONT);
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 128 + SIGTERM);
    EXPECT_TRUE(session->wait_until([](const std::string& s) {
        return s.rfind(TmuxSession::kBeforeMarker, 0) == 0;
    })) << session->screen();
    expect_restored(*session);
}

TEST_F(DurabilityEndToEnd, AHangUpWithNothingUnsavedWritesNoRescueCopy) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    // Keys that change nothing that is saved: pages, a display, a
    // reprogramming cancelled twice, and the colours stepped round to where
    // they were.
    session->press("Up");
    session->type("[a");
    session->type("]a");
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION?"));
    session->press("Escape");
    ASSERT_TRUE(session->wait_for_text("CONTENTS OF KEY?"));
    session->press("Escape");
    ASSERT_TRUE(session->wait_for_text("CONTENTS OF KEY RETAINED"));
    session->type("/,,,,,,,,x");
    ASSERT_TRUE(session->wait_for_text("CHANGING OPTION COLORS"));
    session->type(std::string(16, '.') + "x");
    ASSERT_TRUE(session->wait_for_text("SEQUENCE IS NOW COMPLETE"));

    ASSERT_EQ(kill(session->program_pid(), SIGHUP), 0);
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 128 + SIGHUP);
    expect_restored(*session);
    EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});
    EXPECT_EQ(names_in(spare_.path()).count("hopper.rescue.1"), 0u);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
    EXPECT_EQ(standard_error(), "");
}

TEST_F(DurabilityEndToEnd, ACommandRunningAtAHangUpGetsTheSignalAndIsWaitedFor) {
    struct Case {
        int signal;
        bool command_too;  // as a real hang-up sends it to the whole foreground group
        const char* noted;
    } cases[] = {
        {SIGHUP, false, "HUP\n"},
        {SIGHUP, true, "HUP\n"},
        {SIGTERM, false, "TERM\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.command_too ? " to both" : " to the program"));
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        write_file(drive_.file("trap.sh"), kTrapScript);
        START_OR_SKIP(session);
        change_key_a(*session);
        session->type("b");
        ASSERT_TRUE(session->wait_for_text("command-running")) << session->screen();
        std::string pids = read_file(drive_.file("cmd.pid"));
        const pid_t command = static_cast<pid_t>(std::atoi(pids.c_str()));
        const pid_t sleeper = static_cast<pid_t>(std::atoi(pids.c_str() + pids.find(' ')));
        ASSERT_GT(command, 0);

        ASSERT_EQ(kill(session->program_pid(), c.signal), 0);
        if (c.command_too) kill(command, c.signal);
        const bool ended = session->wait_exit(5000);
        EXPECT_TRUE(ended) << "the program still waits for the command";
        if (!ended) {
            kill(command, SIGKILL);
            kill(sleeper, SIGKILL);
            ASSERT_TRUE(session->wait_exit());
        }
        EXPECT_EQ(read_file(drive_.file("got")), c.noted);
        EXPECT_EQ(session->exit_status(), 128 + c.signal);
        EXPECT_FALSE(session->alternate_screen());
        EXPECT_TRUE(session->cursor_visible());
        EXPECT_EQ(session->modes_after(), session->modes_before());
        EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
        EXPECT_THAT(standard_error(), HasSubstr(drive_.file("hopper.rescue.1")));
        kill(sleeper, SIGKILL);
    }
}

// A command that ignores the hang-up runs on: the program writes the rescue
// copy at once, and ends once the command has ended.
TEST_F(DurabilityEndToEnd, AHangUpDuringACommandThatIgnoresItRescuesAtOnce) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    write_file(drive_.file("trap.sh"),
               "trap '' HUP\n"
               "echo $$ > cmd.pid\n"
               "echo command-running\n"
               "while [ ! -e stop ]; do sleep 0.05; done\n");
    START_OR_SKIP(session);
    change_key_a(*session);
    session->type("b");
    ASSERT_TRUE(session->wait_for_text("command-running")) << session->screen();
    const pid_t command = static_cast<pid_t>(std::atoi(read_file(drive_.file("cmd.pid")).c_str()));
    ASSERT_GT(command, 0);

    ASSERT_EQ(kill(session->program_pid(), SIGHUP), 0);
    const std::string rescue = drive_.file("hopper.rescue.1");
    for (int i = 0; i < 250 && read_file(rescue) != changed(); ++i) usleep(20000);
    EXPECT_EQ(read_file(rescue), changed()) << "no rescue copy while the command runs";
    EXPECT_EQ(kill(command, 0), 0) << "the command should still run";
    EXPECT_FALSE(session->wait_exit(300));

    write_file(drive_.file("stop"), "");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 128 + SIGHUP);
    // The command's screen stays; the terminal is the user's again.
    EXPECT_FALSE(session->alternate_screen());
    EXPECT_TRUE(session->cursor_visible());
    EXPECT_EQ(session->modes_after(), session->modes_before());
    EXPECT_EQ(
        standard_error(),
        "hopscotter: the terminal hung up; the unsaved changes were written to " + rescue + "\n");
}

TEST_F(DurabilityEndToEnd, ATerminalThatGoesAwayLeavesARescueCopy) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    change_key_a(*session);
    const pid_t pid = session->program_pid();
    session.reset();  // the tmux server goes, and the terminal with it

    // The program finds its input gone and ends as on a hang-up.
    const std::string rescue = drive_.file("hopper.rescue.1");
    for (int i = 0; i < 250 && (read_file(rescue).empty() || kill(pid, 0) == 0); ++i) usleep(20000);
    EXPECT_EQ(read_file(rescue), changed());
    EXPECT_NE(kill(pid, 0), 0) << "the program still runs";
    EXPECT_THAT(standard_error(), HasSubstr(rescue));
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
}

// ---------------------------------------------------------------------------
// Core dumps

// Where a core file of the program goes: true when the system writes it as
// a file in the process's own directory (core, or core.PID), which a test
// can look into; not when it hands it to a program (systemd-coredump,
// apport) or writes it somewhere else.
bool cores_land_in_the_working_directory() {
    std::string pattern = read_file("/proc/sys/kernel/core_pattern");
    while (!pattern.empty() && pattern.back() == '\n') pattern.pop_back();
    return !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos;
}

// The core files in a directory, as bytes.
std::vector<std::string> cores_in(const std::string& directory) {
    std::vector<std::string> cores;
    for (const std::string& name : names_in(directory))
        if (name.rfind("core", 0) == 0) cores.push_back(read_file(directory + "/" + name));
    return cores;
}

constexpr const char* kTypedCodeword = "Tq8Typed5";
constexpr const char* kDefaultCodeword = "Zq7Default9";

// With core dumps on, SIGQUIT (whose default action dumps core) at the
// codeword prompt, and after a codeword was typed and the prompt has
// closed: a core, if one is written at all, holds neither the typed
// codeword nor the default one. At the prompt none is written; afterwards
// the program may dump again, and does.
TEST_F(DurabilityEndToEnd, NoCoreFileHoldsACodeword) {
    if (!cores_land_in_the_working_directory())
        GTEST_SKIP() << "core files do not go to the process's directory here";
    struct Case {
        const char* label;
        bool pasted;         // the codeword comes in one go, as a paste does
        bool prompt_closed;  // Enter ends the prompt before the signal
    } cases[] = {{"at the prompt", false, false},
                 {"after the prompt", false, true},
                 {"after a paste at the prompt", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        TmuxOptions options;
        options.env.push_back({"HOPSCOTTER_DEFAULT_CODEWORD", kDefaultCodeword});
        START_OR_SKIP(session, "ulimit -c unlimited; ", options);
        session->type("-");
        ASSERT_TRUE(session->wait_for_text("SELECT CODEWORD>"));
        if (c.pasted)
            session->paste(kTypedCodeword);
        else
            session->type(kTypedCodeword);
        ASSERT_TRUE(session->wait_for_text("SELECT CODEWORD> *********"));
        if (c.prompt_closed) {
            session->press("Enter");
            ASSERT_TRUE(session->wait_for_text("INTERFACE LOCKED"));
        }
        ASSERT_EQ(kill(session->program_pid(), SIGQUIT), 0);
        ASSERT_TRUE(session->wait_exit());
        const std::vector<std::string> cores = cores_in(drive_.path());
        EXPECT_EQ(cores.size(), c.prompt_closed ? 1u : 0u);
        for (const std::string& core : cores) {
            EXPECT_EQ(core.find(kTypedCodeword), std::string::npos) << "the typed codeword";
            EXPECT_EQ(core.find(kDefaultCodeword), std::string::npos) << "the default codeword";
        }
    }
}

// The same at the codeword prompt of --import, on the terminal: no core is
// written while the codeword is being typed.
TEST_F(DurabilityEndToEnd, NoCoreFileHoldsTheCodewordTypedForAnImport) {
    if (!cores_land_in_the_working_directory())
        GTEST_SKIP() << "core files do not go to the process's directory here";
    write_file(drive_.file("hopper.dat"),
               sample().header(std::string("1\t") + test::kSecretDigest).bytes());
    write_file(drive_.file("keys.txt"), "[operation page 0]\nA NEW | new\n");
    TmuxOptions options;
    options.env = {{"HOPSCOTTER_DRIVE_C", drive_.path()},
                   {"HOPSCOTTER_DEFAULT_CODEWORD", kDefaultCodeword}};
    TmuxSession session(
        {"/bin/sh", "-c", "cd \"$0\" && ulimit -c unlimited && exec \"$1\" --import keys.txt",
         drive_.path(), HS_BINARY},
        options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text("Codeword for hopper.dat:")) << session.screen();
    session.type(kTypedCodeword);
    ASSERT_TRUE(session.wait_stable());
    ASSERT_EQ(kill(session.program_pid(), SIGQUIT), 0);
    ASSERT_TRUE(session.wait_exit());
    EXPECT_EQ(read_file(drive_.file("hopper.dat")),
              sample().header(std::string("1\t") + test::kSecretDigest).bytes());
    for (const std::string& core : cores_in(drive_.path())) {
        EXPECT_EQ(core.find(kTypedCodeword), std::string::npos) << "the typed codeword";
        EXPECT_EQ(core.find(kDefaultCodeword), std::string::npos) << "the default codeword";
    }
    EXPECT_EQ(cores_in(drive_.path()).size(), 0u);
}

}  // namespace
}  // namespace hs::test
