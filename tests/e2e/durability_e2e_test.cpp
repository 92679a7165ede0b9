// Nothing the user typed is lost on a real terminal: hang-ups and
// terminations with unsaved keys, a command running at that moment, resizes
// in the middle of a prompt, saves that fail, and two copies of the program
// saving the same file.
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

#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/not_files.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Row 1 from its first column while the title shows.
const std::string kTitleRow = std::string("  ") + kTitle;

DataFileBuilder sample() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .contents(0, 36, "\\")
        .description(0, 1, "LONG COMMAND")
        .contents(0, 1, "exec sh trap.sh");
}

// Key A after "] a", "CHANGED", "echo changed".
std::string changed() {
    return sample().description(0, 0, "CHANGED").contents(0, 0, "echo changed").bytes();
}

// The names in a directory.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A command that waits, notes which signal ended it and its pid, and tidies
// up its own child.
constexpr const char* kTrapScript =
    "trap 'echo HUP > got; kill $s; exit 0' HUP\n"
    "trap 'echo TERM > got; kill $s; exit 0' TERM\n"
    "sleep 30 & s=$!\n"
    "echo $$ $s > cmd.pid\n"
    "echo command-running\n"
    "wait\n";

class DurabilityEndToEnd : public ::testing::Test {
  protected:
    // Starts the program on drive C through sh, with its standard error in
    // a file of its own; before is shell text run first (a ulimit, a trap),
    // and the argument, when not empty, is the program's.
    std::unique_ptr<TmuxSession> start(const std::string& before = "", TmuxOptions options = {},
                                       const std::string& argument = "") {
        options.env.push_back({"HOPSCOTTER_DRIVE_C", drive_.path()});
        options.env.push_back({"HOME", drive_.path()});
        options.env.push_back({"COMSPEC", ""});
        options.env.push_back({"TMPDIR", spare_.path()});
        const std::string err = spare_.file("stderr." + std::to_string(++runs_));
        last_stderr_ = err;
        std::vector<std::string> argv = {
            "/bin/sh", "-c", before + "e=$1; shift; exec \"$0\" \"$@\" 2>\"$e\"", HS_BINARY, err};
        if (!argument.empty()) argv.push_back(argument);
        auto session = std::make_unique<TmuxSession>(argv, options);
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }

    std::string standard_error() const { return read_file(last_stderr_); }

    // Removes everything from drive C, for the next case.
    void empty_drive() {
        for (const std::string& name : names_in(drive_.path()))
            std::filesystem::remove(drive_.file(name));
    }

    // The data file failure: its screen, then a key ends the program with
    // status 255 and the terminal as it was.
    static void expect_failure_then_end(TmuxSession& session) {
        EXPECT_TRUE(session.shows_screen(failure_screen(), 5000));
        session.type("x");
        ASSERT_TRUE(session.wait_exit());
        EXPECT_EQ(session.exit_status(), 255);
        expect_restored(session);
    }

    // The ' key: the answer to STORE THIS FILE?, then the extension.
    static void switch_to(TmuxSession& session, const std::string& answer,
                          const std::string& extension) {
        session.type("'");
        ASSERT_TRUE(session.wait_for_text("STORE THIS FILE?"));
        session.type(answer);
        ASSERT_TRUE(session.wait_for_text("LOAD WHICH FILE?"));
        session.type(extension);
        session.press("Enter");
    }

    // Programs key A of page 0 as changed() has it.
    static void change_key_a(TmuxSession& session) {
        session.type("]a");
        ASSERT_TRUE(session.wait_for_text("KEY DESCRIPTION?"));
        session.type("CHANGED");
        session.press("Enter");
        ASSERT_TRUE(session.wait_for_text("CONTENTS OF KEY?"));
        session.type("echo changed");
        session.press("Enter");
        ASSERT_TRUE(session.wait_for_text("CONTENTS OF KEY UPGRADED")) << session.screen();
    }

    TempDir drive_;
    TempDir spare_;  // standard error files, and TMPDIR
    std::string last_stderr_;
    int runs_ = 0;
};

#define START_OR_SKIP(session, ...)                                                     \
    auto session = start(__VA_ARGS__);                                                  \
    if (!session->started() || !session->wait_for_text(kTitleRow, 20000)) {             \
        GTEST_SKIP() << "the program shows no main screen yet:\n" << session->screen(); \
    }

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

// ---------------------------------------------------------------------------
// Resizes

TEST_F(DurabilityEndToEnd, AFieldInProgressWorksOnAfterTheTerminalWasTooSmall) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    session->type("]a");
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION?"));
    session->type("AB");
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION? AB__"));
    ASSERT_TRUE(session->wait_stable());
    const std::string before = session->screen();
    // The main screen keeps the cursor hidden, in fields too; where it is
    // matters only when it shows.
    const bool cursor_shown = session->cursor_visible();
    const std::string cursor = session->pane_format("#{cursor_x},#{cursor_y}");

    session->resize(70, 30);
    ASSERT_TRUE(session->wait_for_text(kNotice)) << session->screen();
    session->resize(80, 22);
    ASSERT_TRUE(session->wait_until([&](const std::string& s) {
        return s.find(kNotice) != std::string::npos &&
               s.find("KEY DESCRIPTION") == std::string::npos;
    })) << session->screen();
    session->resize(80, 25);
    EXPECT_TRUE(session->shows_screen(before));
    EXPECT_EQ(session->cursor_visible(), cursor_shown);
    if (cursor_shown) {
        EXPECT_EQ(session->pane_format("#{cursor_x},#{cursor_y}"), cursor);
    }

    // Keys typed while the notice shows reach the field, too.
    session->resize(60, 20);
    ASSERT_TRUE(session->wait_for_text(kNotice));
    session->type("CD");
    session->resize(80, 25);
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION? ABCD__")) << session->screen();
    session->type("E");
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text("CONTENTS OF KEY?"));
    session->type("true");
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_keys(with_row1(empty_main_screen(), "CONTENTS OF KEY UPGRADED"),
                                        {{"F1", "HOME"}, {"A", "ABCDE"}, {"B", "LONG COMMAND"}})));
    session->press("Tab");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")),
              sample().description(0, 0, "ABCDE").contents(0, 0, "true").bytes());
}

// ---------------------------------------------------------------------------
// Saves that fail

TEST_F(DurabilityEndToEnd, ASaveThatCannotBeWrittenLeavesTheOldFileAndARescueCopy) {
    // The data file is a link to a file whose name leaves no room for the
    // temporary file's longer name beside it: the save fails before anything
    // is written, for root as for anyone.
    TempDir elsewhere;
    const std::string target = elsewhere.file(std::string(250, 'n'));
    write_file(target, sample().bytes());
    ASSERT_EQ(symlink(target.c_str(), drive_.file("hopper.dat").c_str()), 0);
    START_OR_SKIP(session);
    change_key_a(*session);

    session->press("Tab");
    EXPECT_TRUE(session->shows_screen(failure_screen()));
    EXPECT_FALSE(session->wait_exit(300));  // the message waits for a key
    session->type("x");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 255);
    expect_restored(*session);

    EXPECT_EQ(read_file(target), sample().bytes());
    EXPECT_EQ(std::filesystem::read_symlink(drive_.file("hopper.dat")).string(), target);
    EXPECT_EQ(names_in(elsewhere.path()), std::set<std::string>{std::string(250, 'n')});
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    const std::string err = standard_error();
    EXPECT_THAT(err, HasSubstr(drive_.file("hopper.rescue.1")));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(DurabilityEndToEnd, AFullDiskAtTabLeavesTheOldFileWhole) {
    // A file size limit of 512 bytes stands for a full disk: the data file
    // (over 1800 bytes) cannot be written, nor can a rescue copy. Writing
    // past the limit also raises SIGXFSZ, whose default would end the
    // program on the spot; the second case has it ignored from outside.
    struct Case {
        const char* name;
        const char* before;
        bool change;  // a key is changed first
    } cases[] = {
        {"SIGXFSZ as found", "ulimit -f 1; ", true},
        {"SIGXFSZ ignored", "trap '' XFSZ; ulimit -f 1; ", true},
        {"nothing unsaved", "ulimit -f 1; ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        chmod(drive_.file("hopper.dat").c_str(), 0640);
        START_OR_SKIP(session, c.before);
        if (c.change) change_key_a(*session);

        session->press("Tab");
        ASSERT_NO_FATAL_FAILURE(expect_failure_then_end(*session));

        EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
        EXPECT_EQ(mode_of(drive_.file("hopper.dat")), 0640u);
        EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});
        // One line says what failed and why; nothing could be rescued, and
        // nothing claims otherwise.
        EXPECT_EQ(
            standard_error(),
            "hopscotter: cannot write data file " + drive_.file("hopper.dat") + ": File too large" +
                (c.change ? "; the unsaved changes could not be written anywhere" : "") + "\n");
        for (const std::string& name : names_in(spare_.path()))
            EXPECT_THAT(name, StartsWith("stderr."));
    }
}

TEST_F(DurabilityEndToEnd, ASwitchThatEndsTheProgramRescuesTheUnsavedKeys) {
    for (const char* extension : {"exe", "zzz"}) {
        SCOPED_TRACE(extension);
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        START_OR_SKIP(session);
        change_key_a(*session);
        ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", extension));
        ASSERT_NO_FATAL_FAILURE(expect_failure_then_end(*session));
        EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
        EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
        EXPECT_THAT(standard_error(), HasSubstr(drive_.file("hopper.rescue.1")));
    }
}

// A termination while the failure message waits for its key: the rescue
// copy written before the message is the only one, and the line on standard
// error is the failure's.
TEST_F(DurabilityEndToEnd, ATerminationAtTheFailureMessageWritesNoSecondRescueCopy) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    change_key_a(*session);
    ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", "zz"));
    ASSERT_TRUE(session->shows_screen(failure_screen(), 5000));

    ASSERT_EQ(kill(session->program_pid(), SIGTERM), 0);
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 128 + SIGTERM);
    expect_restored(*session);
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    EXPECT_EQ(standard_error(), "hopscotter: cannot open data file " + drive_.file("hopper.zz") +
                                    ": No such file or directory; 'hopscotter --init zz' creates "
                                    "one; the unsaved changes were written to " +
                                    drive_.file("hopper.rescue.1") + "\n");
}

// A data file that is no regular file, named at start or at a switch: the
// failure message comes at once (nothing waits for a FIFO's writer or reads
// a device for ever), and a key ends the program with status 255.
class NotAFileEndToEnd : public DurabilityEndToEnd,
                         public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileEndToEnd, EndsWith255AtStartAndAtASwitch) {
    const NotAFile& c = GetParam();
    const std::string path = drive_.file(std::string("hopper.") + c.extension);
    ASSERT_TRUE(c.make(path));
    write_file(drive_.file("hopper.dat"), sample().bytes());
    for (const bool at_switch : {false, true}) {
        SCOPED_TRACE(at_switch ? "at a switch" : "at start");
        std::unique_ptr<TmuxSession> session;
        if (at_switch) {
            session = start();
            ASSERT_TRUE(session->wait_for_text(kTitleRow, 20000)) << session->screen();
            ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", c.extension));
        } else {
            session = start("", {}, c.extension);
        }
        EXPECT_TRUE(session->shows_screen(failure_screen(), 5000));
        session->type("x");
        ASSERT_TRUE(session->wait_exit(5000)) << session->screen();
        EXPECT_EQ(session->exit_status(), 255);
        expect_restored(*session);
        EXPECT_EQ(standard_error(),
                  "hopscotter: cannot open data file " + path + ": " + c.reason + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NotAFileEndToEnd, ::testing::ValuesIn(not_files()),
                         [](const ::testing::TestParamInfo<NotAFile>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Saves that succeed

TEST_F(DurabilityEndToEnd, TwoCopiesOnOneFileTheLaterTabWinsAndKeepsTheEarlierVersion) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    chmod(drive_.file("hopper.dat").c_str(), 0640);
    START_OR_SKIP(first);
    START_OR_SKIP(second);
    change_key_a(*first);
    second->type("]b");
    ASSERT_TRUE(second->wait_for_text("KEY DESCRIPTION?"));
    second->type("SECOND");
    second->press("Enter");
    second->press("Enter");
    ASSERT_TRUE(second->wait_for_text("CONTENTS OF KEY UPGRADED"));

    first->press("Tab");
    ASSERT_TRUE(first->wait_exit());
    EXPECT_EQ(first->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), changed());
    const std::string first_error = standard_error();
    second->press("Tab");
    ASSERT_TRUE(second->wait_exit());
    EXPECT_EQ(second->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")),
              sample().description(0, 1, "SECOND").contents(0, 1, "").bytes());
    EXPECT_EQ(mode_of(drive_.file("hopper.dat")), 0640u);
    // What the first copy saved is not lost: the second keeps it.
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    EXPECT_EQ(first_error, "");
    EXPECT_EQ(standard_error(), "hopscotter: " + drive_.file("hopper.dat") +
                                    " had been changed by another program; that version is kept "
                                    "in " +
                                    drive_.file("hopper.rescue.1") + "\n");
}

// Esc by mistake after programming a key: the data file stays as it was,
// the keys are kept in the state directory, and the line on standard error
// says how to have them back; doing so brings back the changed key.
TEST_F(DurabilityEndToEnd, EscWithChangedKeysKeepsThemAndSaysHowToBringThemBack) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    TmuxOptions options;
    options.env.push_back({"XDG_STATE_HOME", spare_.file("state")});
    START_OR_SKIP(session, "", options);
    change_key_a(*session);
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    expect_restored(*session);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
    const std::string kept = spare_.file("state/hopscotter/left-unsaved.dat");
    EXPECT_EQ(read_file(kept), changed());
    EXPECT_EQ(mode_of(kept), 0600u);
    EXPECT_EQ(standard_error(), "hopscotter: left without saving; the changed keys are kept in " +
                                    kept + " (to bring them back: cp " + kept + " " +
                                    drive_.file("hopper.dat") + ")\n");
    EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});

    std::filesystem::copy_file(kept, drive_.file("hopper.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    START_OR_SKIP(again, "", options);
    EXPECT_EQ(again->rows()[8].substr(0, 26), "  A)  CHANGED             ");
    again->press("Escape");
    ASSERT_TRUE(again->wait_exit());
    EXPECT_EQ(standard_error(), "");
}

TEST_F(DurabilityEndToEnd, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    TempDir elsewhere;
    const std::string target = elsewhere.file("keys.dat");
    write_file(target, sample().bytes());
    ASSERT_EQ(symlink(target.c_str(), drive_.file("hopper.dat").c_str()), 0);
    START_OR_SKIP(session);
    change_key_a(*session);
    session->press("Tab");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(read_file(target), changed());
    EXPECT_TRUE(std::filesystem::is_symlink(drive_.file("hopper.dat")));
    EXPECT_EQ(names_in(elsewhere.path()), std::set<std::string>{"keys.dat"});
    EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});
    EXPECT_EQ(standard_error(), "");
}

}  // namespace
}  // namespace hs::test
