// The real command runner: the terminal backend's run_command, used without
// a terminal (the backend is never opened, so curses stays out of it). Each
// case runs in a child process of its own, because the runner's signal
// handling and the COMSPEC setting belong to the whole process.
#include "support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/system/signals.h"
#include "platform/terminal/terminal_backend.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/pty_terminal.h"
#include "support/recorder.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::real_path;
using test::TempDir;
using test::write_file;

// Runs the body in a child process and gives back the text it returns, or a
// text saying how the child ended when it did not come back. The runner
// waits for the command through the signal pipe, which the backend's open()
// would have set up; the child sets it up itself.
std::string in_child(const std::function<std::string()>& body) {
    const auto child = test::run_in_child(
        [&] { return signals::install() ? body() : std::string("!no signal pipe"); });
    if (!child) return "!no child process";
    if (WIFSIGNALED(child->status))
        return child->text + "!child died of signal " + std::to_string(WTERMSIG(child->status));
    return child->text;
}

// How a command ended, in a word and a number.
std::string end_text(const CommandEnd& end) {
    switch (end.how) {
        case CommandEnd::kExited:
            return "status=" + std::to_string(end.number);
        case CommandEnd::kSignalled:
            return "signal=" + std::to_string(end.number);
        default:
            return "not run";
    }
}

// One command through a closed terminal backend; how it ended, then what
// the command left in the file "out" of the directory.
std::string run_in(const std::string& directory, const std::string& line) {
    auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
    auto console = std::make_unique<Console>();
    const CommandEnd end = backend->run_command(*console, line.c_str(), directory.c_str());
    return end_text(end) + "\n" + read_file(directory + "/out");
}

class RunCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_.path() + "/work dir");
        work_ = dir_.path() + "/work dir";
        // A stand-in interpreter that writes down how it was started.
        recorder_ = dir_.path() + "/recorder";
        test::write_script(recorder_,
                           "#!/bin/sh\n"
                           "out=\"$(dirname \"$0\")/record\"\n"
                           "{ for a in \"$0\" \"$@\"; do printf '<%s>\\n' \"$a\"; done\n"
                           "  printf 'cwd=%s\\n' \"$(pwd -P)\"; } > \"$out\"\n"
                           "exit 7\n");
    }
    std::string record() { return read_file(dir_.path() + "/record"); }

    TempDir dir_;
    std::string work_;
    std::string recorder_;
};

TEST_F(RunCommand, WithoutComspecTheLineGoesToBinShInTheDirectory) {
    const std::string result = in_child([&] {
        unsetenv("COMSPEC");
        return run_in(work_, "printf '%s|' \"$0\" \"a  b\" > out; pwd -P >> out; exit 3");
    });
    EXPECT_EQ(result, "status=3\n/bin/sh|a  b|" + real_path(work_) + "\n");
}

TEST_F(RunCommand, ComspecNamesTheInterpreterWhichGetsDashCAndTheLine) {
    const std::string line = "copy \"a b\" $HOME 'c' > nul; echo %PATH%";
    const std::string result = in_child([&] {
        setenv("COMSPEC", recorder_.c_str(), 1);
        return run_in(work_, line);
    });
    EXPECT_EQ(result, "status=7\n");
    EXPECT_EQ(record(),
              "<" + recorder_ + ">\n<-c>\n<" + line + ">\ncwd=" + real_path(work_) + "\n");
}

TEST_F(RunCommand, AComspecThatIsNoExecutableFileFallsBackToBinSh) {
    write_file(dir_.path() + "/plain", "#!/bin/sh\nexit 9\n");
    chmod((dir_.path() + "/plain").c_str(), 0644);
    // Executable files the system cannot run: no format it knows (exec
    // fails with ENOEXEC), and a #! line naming a program that is not there.
    test::write_script(dir_.path() + "/no format", "exit 9\n\x7f\x01\x02 not a program\n");
    test::write_script(dir_.path() + "/no interpreter", "#!/nowhere/sh\nexit 9\n");
    // The recorder by a name relative to the directory it is in: never
    // looked for there.
    ASSERT_TRUE(fs::copy_file(recorder_, work_ + "/recorder"));
    const struct {
        const char* label;
        std::string comspec;
    } cases[] = {
        {"empty", ""},
        {"missing", dir_.path() + "/nothing"},
        {"not executable", dir_.path() + "/plain"},
        {"a directory", work_},
        {"relative", "recorder"},
        {"relative with dot", "./recorder"},
        {"no format the system runs", dir_.path() + "/no format"},
        {"a missing #! interpreter", dir_.path() + "/no interpreter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string result = in_child([&] {
            setenv("COMSPEC", c.comspec.c_str(), 1);
            if (chdir(work_.c_str()) != 0) return std::string("!chdir failed");
            return run_in(work_, "echo \"$0\" > out");
        });
        EXPECT_EQ(result, "status=0\n/bin/sh\n");
    }
    EXPECT_FALSE(fs::exists(dir_.path() + "/record"));
    EXPECT_FALSE(fs::exists(work_ + "/record"));
}

// COMSPEC=bash: a name without a slash is looked for on PATH, as the shell
// looks for a command, in an entry that is an absolute directory and holds
// an executable file of that name; with none, /bin/sh serves. The current
// directory, and empty and relative entries, which would mean it, are
// never searched.
TEST_F(RunCommand, AComspecWithoutASlashIsLookedForOnPath) {
    const std::string plain = dir_.path() + "/plain", run = dir_.path() + "/run",
                      later = dir_.path() + "/later", odd = dir_.path() + "/odd";
    for (const std::string& d : {plain, run, later, odd}) fs::create_directories(d);
    write_file(plain + "/myshell", "#!/bin/sh\nexit 9\n");  // not executable
    ASSERT_TRUE(fs::copy_file(recorder_, run + "/myshell"));
    ASSERT_TRUE(fs::copy_file(recorder_, later + "/myshell"));
    fs::create_directories(odd + "/myshell");  // a directory of that name
    // In the directory the command runs in, and in the program's own.
    ASSERT_TRUE(fs::copy_file(recorder_, work_ + "/myshell"));
    const struct {
        const char* label;
        std::string path;
        const char* comspec;
        std::string runs;  // the interpreter's directory; empty: /bin/sh
    } cases[] = {
        {"found", run + ":/usr/bin:/bin", "myshell", run},
        {"the first that can run", plain + ":" + odd + ":" + run + ":" + later + ":/usr/bin:/bin",
         "myshell", run},
        {"found nowhere", plain + ":" + odd, "myshell", ""},
        {"no such name", run + ":/usr/bin:/bin", "nosuchshell", ""},
        {"never the current directory", ":.:work dir:" + plain + ":/usr/bin:/bin", "myshell", ""},
        {"no PATH", "", "myshell", ""},
        {"a blank name", run + ":/usr/bin:/bin", " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string& d : {run, later, work_}) std::remove((d + "/record").c_str());
        const std::string result = in_child([&] {
            setenv("COMSPEC", c.comspec, 1);
            if (c.path.empty())
                unsetenv("PATH");
            else
                setenv("PATH", c.path.c_str(), 1);
            if (chdir(work_.c_str()) != 0) return std::string("!chdir failed");
            return run_in(work_, "echo \"$0\" > out");
        });
        if (c.runs.empty()) {
            EXPECT_EQ(result, "status=0\n/bin/sh\n");
        } else {
            EXPECT_EQ(result, "status=7\n");
            EXPECT_EQ(read_file(c.runs + "/record"),
                      "<" + c.runs +
                          "/myshell>\n<-c>\n<echo \"$0\" > out>\ncwd=" + real_path(work_) + "\n");
        }
        EXPECT_FALSE(fs::exists(work_ + "/record"));
    }
    EXPECT_FALSE(fs::exists(later + "/record"));
}

TEST_F(RunCommand, AnEndBySignalIsToldApartFromAnExitWithItsShellStatus) {
    const std::string result = in_child([&] {
        unsetenv("COMSPEC");
        return run_in(work_, "kill -TERM $$") + run_in(work_, "exit 143") +
               run_in(work_, "kill -KILL $$") + run_in(work_, "exit 255");
    });
    EXPECT_EQ(result, "signal=15\nstatus=143\nsignal=9\nstatus=255\n");
}

TEST_F(RunCommand, InterruptAndQuitDoNotReachTheProgramWhileItWaits) {
    // The command sends both to the program that waits for it, then carries
    // on; the program must still be there to read what it wrote. The command
    // itself can still be interrupted.
    const std::string result = in_child([&] {
        unsetenv("COMSPEC");
        std::string out = run_in(work_, "kill -INT $PPID; kill -QUIT $PPID; echo survived > out");
        out += run_in(work_, "rm out; kill -INT $$");
        return out;
    });
    EXPECT_EQ(result, "status=0\nsurvived\nsignal=2\n");
}

// The whole way from the program's line: through the platform, which limits
// the line and converts it, to the interpreter in the current directory of
// the current drive.
std::string through_platform(const std::string& drive_root, const std::string& below,
                             const std::string& line) {
    auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
    auto platform = std::make_unique<Platform>(*backend);
    if (!platform->drives().map_drive('C', drive_root.c_str())) return "!map failed";
    platform->drives().choose_start_drive(drive_root.c_str());
    if (!below.empty() && !platform->drives().change_directory(below.c_str())) return "!cd failed";
    return platform->run_command(line.c_str()).how == CommandEnd::kNotRun ? "not run" : "ran";
}

TEST_F(RunCommand, ThePlatformRunsLinesOfUpTo121CharactersInTheCurrentDirectory) {
    const std::string start = real_path(".");
    const std::string at_limit = "x" + std::string(120, 'y');
    const std::string result = in_child([&] {
        setenv("COMSPEC", recorder_.c_str(), 1);
        return through_platform(dir_.path(), "work dir", at_limit);
    });
    EXPECT_EQ(result, "ran");
    EXPECT_EQ(record(),
              "<" + recorder_ + ">\n<-c>\n<" + at_limit + ">\ncwd=" + real_path(work_) + "\n");

    fs::remove(dir_.path() + "/record");
    const std::string result_over = in_child([&] {
        setenv("COMSPEC", recorder_.c_str(), 1);
        return through_platform(dir_.path(), "", at_limit + "z");
    });
    EXPECT_EQ(result_over, "not run");
    EXPECT_FALSE(fs::exists(dir_.path() + "/record"));
    EXPECT_EQ(real_path("."), start);  // the children's moves stay theirs
}

TEST_F(RunCommand, TheCommandSeesPwdByThePathTheKeysTook) {
    // A shell prints PWD for pwd when it leads to where it runs; whatever
    // PWD the program itself was given is not passed on.
    fs::create_directory_symlink(work_, dir_.path() + "/link");
    fs::create_directories(work_ + "/sub");
    const struct {
        const char* below;
        std::string pwd;
    } cases[] = {
        {"", dir_.path()},
        {"link", dir_.path() + "/link"},
        {"\\link\\sub", dir_.path() + "/link/sub"},
        {"\\LINK\\..\\work dir", dir_.path() + "/work dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        std::remove((work_ + "/out").c_str());
        const std::string result = in_child([&] {
            unsetenv("COMSPEC");
            setenv("PWD", "/somewhere/else", 1);
            return through_platform(dir_.path(), c.below,
                                    "printf '%s|' \"$PWD\" \"$(pwd)\" > \"" + work_ + "/out\"");
        });
        EXPECT_EQ(result, "ran");
        EXPECT_EQ(read_file(work_ + "/out"), c.pwd + "|" + c.pwd + "|");
    }
}

TEST_F(RunCommand, ADirectoryThatCannotBeEnteredRunsNothing) {
    // The current drive's directory is gone (its disk unmounted): the command
    // must not run wherever the program happens to be instead.
    const std::string gone = dir_.path() + "/unmounted";
    const std::string result = in_child([&] {
        setenv("COMSPEC", recorder_.c_str(), 1);
        if (chdir(work_.c_str()) != 0) return std::string("!chdir failed");
        auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
        auto console = std::make_unique<Console>();
        return end_text(backend->run_command(*console, "true", gone.c_str()));
    });
    EXPECT_EQ(result, "not run");
    EXPECT_FALSE(fs::exists(dir_.path() + "/record"));
}

// The line that says why a command did not run, on the terminal it goes
// to: folded at blanks to the terminal's width, so that the terminal's own
// wrap at its last column cuts no word in two, and with the control
// characters of the directory's name shown as text, not acted on.
TEST_F(RunCommand, TheLineOfACommandThatDidNotRunFitsTheTerminalWordByWord) {
    const std::string gone = dir_.path() + "/my old projects/\x1b]0;retitled\x07/gone";
    const std::string message = "hopscotter: the command did not run: " + dir_.path() +
                                "/my old projects/\\x1b]0;retitled\\x07/gone: No such file or "
                                "directory";
    for (const int cols : {80, 40}) {
        SCOPED_TRACE(cols);
        test::PtyTerminalOptions options;
        options.cols = cols;
        test::PtyTerminal terminal(
            [&] {
                if (!signals::install()) _exit(3);
                unsetenv("COMSPEC");
                auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
                auto console = std::make_unique<Console>();
                const CommandEnd end = backend->run_command(*console, "true", gone.c_str());
                _exit(end.how == CommandEnd::kNotRun ? 0 : 4);
            },
            options);
        ASSERT_TRUE(terminal.started());
        const int status = terminal.wait_exit();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string& out = terminal.output();
        EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b")));
        EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x07")));
        // Lines of at most the width, which read as the whole message.
        ASSERT_GE(out.size(), 2u);
        ASSERT_EQ(out.substr(out.size() - 2), "\r\n");
        std::string joined;
        int lines = 0;
        for (size_t at = 0; at < out.size(); ++lines) {
            const size_t end = out.find("\r\n", at);
            const std::string line = out.substr(at, end - at);
            EXPECT_LE(line.size(), static_cast<size_t>(cols)) << line;
            joined += (joined.empty() ? "" : " ") + line;
            at = end + 2;
        }
        EXPECT_EQ(joined, message);
        EXPECT_GT(lines, static_cast<int>(message.size()) / cols);
    }
}

TEST_F(RunCommand, TheLineReachesTheInterpreterInUtf8) {
    const std::string result = in_child([&] {
        setenv("COMSPEC", recorder_.c_str(), 1);
        return through_platform(dir_.path(), "", "type caf\x82.txt \xC4\xB3");
    });
    EXPECT_EQ(result, "ran");
    EXPECT_EQ(record(), "<" + recorder_ +
                            ">\n<-c>\n<type caf\xC3\xA9.txt \xE2\x94\x80\xE2\x94\x82>\ncwd=" +
                            real_path(dir_.path()) + "\n");
}

}  // namespace
}  // namespace hs
