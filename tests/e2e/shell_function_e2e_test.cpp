// The shell follows the hop: real bash, zsh and fish in tmux evaluate what
// `hopscotter --shell SHELL` prints, run the function, hop, leave, and the
// test looks at where the shell is, what the function returned and what it
// left behind (temporary files, variables, traps).
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

namespace fs = std::filesystem;

// A directory name with all a shell can trip over, as it is on disk (UTF-8)
// and as a directory key holds it (code page 437: é is 0x82).
const std::string kOddName = "-a b'c\"$x*\xC3\xA9";
const std::string kOddKey = "\\-a b'c\"$x*\x82";
// Drive D's root: a newline inside and one at the end, which command
// substitution would lose.
const std::string kNewlineName = "new\nline\n";

struct ShellKind {
    const char* name;
    std::vector<std::string> argv;  // interactive, without the user's start-up files
    // A command line that writes the status of the command before it and
    // the shell's PWD, one line each, into {file} (through {part}).
    const char* report;
    // One that writes what the function must not leave behind (its
    // variables, traps other than the user's, its cleanup) the same way.
    const char* leftovers;
    // The user's own trap on SIGINT, set before the function runs, and how
    // the shell then lists it.
    const char* user_trap;
    const char* user_trap_listed;
};

const ShellKind kShells[] = {
    {"bash",
     {"bash", "--norc", "--noprofile", "-i"},
     "printf '%s\\n%s' \"$?\" \"$PWD\" > {part}; mv {part} {file}",
     "{ trap -p INT; compgen -v | grep _hopscotter; } > {part}; mv {part} {file}",
     "trap 'echo user-trap' INT",
     "trap -- 'echo user-trap' SIGINT\n"},
    {"zsh",
     {"zsh", "-f", "-i"},
     "printf '%s\\n%s' \"$?\" \"$PWD\" > {part}; mv {part} {file}",
     "{ trap; typeset -m '_hopscotter*'; } > {part}; mv {part} {file}",
     "trap 'echo user-trap' INT",
     "trap -- 'echo user-trap' INT\n"},
    {"fish",
     {"fish", "--no-config", "-i"},
     "printf '%s\\n%s' $status \"$PWD\" > {part}; mv {part} {file}",
     "begin; functions -q __hopscotter_cleanup; and echo cleanup-left;"
     " set -n | string match -e hopscotter; end > {part}; mv {part} {file}",
     "function user_trap --on-signal SIGINT; echo user-trap; end",
     ""},
};

void PrintTo(const ShellKind& shell, std::ostream* out) {
    *out << shell.name;
}

bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Where the shell stands after a command, and what the command returned.
struct Report {
    int status = -1;
    std::string pwd;
};

using Clock = std::chrono::steady_clock;

// The process of that name whose parent is parent, or -1.
pid_t child_named(pid_t parent, const std::string& name) {
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    pid_t found = -1;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid = -1;
        rest >> state >> ppid;
        if (ppid == parent && line.substr(open + 1, close - open - 1) == name) found = pid;
    }
    closedir(proc);
    return found;
}

class ShellFunction : public ::testing::TestWithParam<ShellKind> {
  protected:
    void SetUp() override {
        if (!installed(GetParam().name))
            GTEST_SKIP() << GetParam().name << " is not installed (scripts/setup.sh test does)";
        const std::string c = drive_.path();
        fs::create_directories(c + "/sub");
        fs::create_directories(c + "/" + kOddName);
        fs::create_directory_symlink(c + "/sub", c + "/link");
        fs::create_directories(drive_d());
        write_file(c + "/hopper.dat", DataFileBuilder()
                                          .description(0, 36, "SUB")
                                          .contents(0, 36, "\\sub")
                                          .description(0, 37, "LINK")
                                          .contents(0, 37, "\\link")
                                          .description(0, 38, "ODD")
                                          .contents(0, 38, kOddKey)
                                          .bytes());
        fs::create_directories(home_.path() + "/tmp");
    }

    std::string drive_d() const { return elsewhere_.path() + "/" + kNewlineName; }
    std::string temp_dir() const { return home_.path() + "/tmp"; }

    // The shell, in the start directory, with the function of `--shell`
    // (and the extra options) evaluated, and with the user's own trap on
    // SIGINT unless told otherwise.
    void start(const std::string& shell_options = "", bool user_trap = true) {
        user_trap_ = user_trap;
        TmuxOptions options;
        const std::string build = fs::path(HS_BINARY).parent_path();
        options.env = {{"PATH", build + ":" + std::getenv("PATH")},
                       {"HOPSCOTTER_DRIVE_C", drive_.path()},
                       {"HOPSCOTTER_DRIVE_D", drive_d()},
                       {"HOME", home_.path()},
                       {"XDG_CONFIG_HOME", home_.path() + "/config"},
                       {"XDG_DATA_HOME", home_.path() + "/data"},
                       {"TMPDIR", temp_dir()}};
        session_ = std::make_unique<TmuxSession>(GetParam().argv, options);
        ASSERT_TRUE(session_->started()) << "tmux did not start";
        const std::string shell = GetParam().name;
        const std::string evaluate =
            shell == "fish" ? "hopscotter --shell fish" + shell_options + " | source"
                            : "eval \"$(hopscotter --shell " + shell + shell_options + ")\"";
        type_line("cd " + start_.path() + "; " + evaluate);
        if (user_trap) type_line(GetParam().user_trap);
        type_line("true; " + report_line());
        const Report ready = report();
        ASSERT_EQ(ready.pwd, start_.path()) << "the shell did not come up";
    }

    void type_line(const std::string& line) {
        session_->type(line);
        session_->press("Enter");
    }

    // The command line of the shell's kind that writes into the file
    // named, which is removed first.
    std::string writing(const char* line, const std::string& name) {
        fs::remove(files_.file(name));
        std::string text = line;
        for (const auto& [mark, path] : {std::pair{std::string("{part}"), files_.file("part")},
                                         std::pair{std::string("{file}"), files_.file(name)}})
            for (size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), path);
        return text;
    }

    std::string report_line() { return writing(GetParam().report, "report"); }

    // The file's contents once it is there.
    std::string awaited(const std::string& name) {
        const auto end = Clock::now() + std::chrono::seconds(15);
        while (!fs::exists(files_.file(name)) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(files_.file(name)))
            ADD_FAILURE() << "no " << name << "; the pane shows:\n" << session_->screen();
        return read_file(files_.file(name));
    }

    // Runs the function with the arguments; the program's screen is up
    // when it returns.
    void hop(const std::string& arguments = "", const char* shows = "DIRECTORY KEYS") {
        type_line("hop" + arguments + "; " + report_line());
        ASSERT_TRUE(session_->wait_for_text(shows)) << session_->screen();
    }

    // Presses the key (as tmux names it) and waits until the screen shows
    // the text.
    void press(const std::string& key, const std::string& shows) {
        session_->press(key);
        ASSERT_TRUE(session_->wait_for_text(shows)) << session_->screen();
    }

    // The function's status and where the shell then is.
    void expect_report(int status, const std::string& pwd) {
        const Report r = report();
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.pwd, pwd);
    }

    // What the report line that followed the function wrote.
    Report report() {
        Report r;
        const std::string text = awaited("report");
        const size_t line_end = text.find('\n');
        if (line_end == std::string::npos) return r;
        r.status = std::atoi(text.substr(0, line_end).c_str());
        r.pwd = text.substr(line_end + 1);
        return r;
    }

    // What the function left in the shell.
    std::string leftovers() {
        type_line(writing(GetParam().leftovers, "leftovers"));
        return awaited("leftovers");
    }

    // The function's temporary files (hopscotter.*; the shell may keep its
    // own beside them).
    std::vector<std::string> temporary_files() const {
        std::vector<std::string> names;
        for (const std::string& name : file_names(temp_dir()))
            if (name.rfind("hopscotter.", 0) == 0) names.push_back(name);
        return names;
    }

    // The same once they are gone, or the time is up: fish removes its file
    // when its next prompt comes.
    std::vector<std::string> temporary_files_left() const {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!temporary_files().empty() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return temporary_files();
    }

    void expect_nothing_left() {
        EXPECT_EQ(temporary_files_left(), std::vector<std::string>{});
        EXPECT_EQ(leftovers(), user_trap_ ? GetParam().user_trap_listed : "");
    }

    TempDir drive_;
    TempDir elsewhere_;
    TempDir start_;
    TempDir home_;
    TempDir files_;
    std::unique_ptr<TmuxSession> session_;
    bool user_trap_ = true;
};

TEST_P(ShellFunction, EscOrTabAfterAHopLeavesTheShellWhereTheUserWas) {
    start();
    hop();
    press("F1", "DIRECTORY C:\\sub");
    session_->press("Escape");
    expect_report(0, drive_.path() + "/sub");
    // The shell's own way back knows the hop.
    type_line("cd - >/dev/null; " + report_line());
    expect_report(0, start_.path());

    // Through a link, the shell's PWD keeps the link as the user went.
    hop();
    press("F2", "DIRECTORY C:\\link");
    session_->press("Tab");
    expect_report(0, drive_.path() + "/link");
    expect_nothing_left();
}

TEST_P(ShellFunction, WithoutAHopTheShellStaysWhereItWas) {
    start();
    hop();
    session_->type(" ");  // the report of the directory moves nobody
    ASSERT_TRUE(session_->wait_for_text("DIRECTORY C:\\"));
    session_->press("Escape");
    expect_report(0, start_.path());
    expect_nothing_left();
}

TEST_P(ShellFunction, AnEndingWith255LeavesTheShellWhereItWasAndReturns255) {
    start();
    // A hop, then a data file that is not there.
    hop();
    press("F1", "DIRECTORY C:\\sub");
    session_->type("'nzzz");
    press("Enter", "FILE ACCESS ERROR");
    session_->type("x");
    expect_report(255, start_.path());

    // The same at the start, and wrong usage, which the program's status says.
    hop(" zzz", "FILE ACCESS ERROR");
    session_->type("x");
    expect_report(255, start_.path());
    type_line("hop --init a b; " + report_line());
    expect_report(2, start_.path());
    expect_nothing_left();
}

TEST_P(ShellFunction, AnyDirectoryNameIsFollowedExactly) {
    start();
    hop();
    press("F3", "DIRECTORY C:\\-a b'c\"$x*");
    session_->press("Escape");
    expect_report(0, drive_.path() + "/" + kOddName);

    // A drive change with Ins, to a root whose name ends in a newline.
    hop();
    press("IC", "ENTER NEW DRIVE>");
    session_->type("d");
    ASSERT_TRUE(session_->wait_for_text("DIRECTORY D:\\"));
    session_->press("Escape");
    expect_report(0, drive_d());
    expect_nothing_left();
}

TEST_P(ShellFunction, CmdNamesTheFunction) {
    start(" --cmd jump");
    type_line("jump; " + report_line());
    ASSERT_TRUE(session_->wait_for_text("DIRECTORY KEYS"));
    press("F1", "DIRECTORY C:\\sub");
    session_->press("Escape");
    expect_report(0, drive_.path() + "/sub");
    type_line("hop; " + report_line());  // there is no hop
    expect_report(127, drive_.path() + "/sub");
}

TEST_P(ShellFunction, CtrlCInTheProgramOrASigintToItLeavesNoTemporaryFile) {
    // No trap of the user's, which would keep the shell in the function.
    start("", false);
    hop();
    press("F1", "DIRECTORY C:\\sub");
    // Ctrl+C is a key like any other inside the program.
    press("C-c", "INVALID KEYPRESS");
    const pid_t program = child_named(session_->program_pid(), "hopscotter");
    ASSERT_GT(program, 0);
    EXPECT_EQ(temporary_files().size(), 1u);  // the function's, while the program runs
    kill(program, SIGINT);
    expect_report(130, start_.path());
    expect_nothing_left();
}

INSTANTIATE_TEST_SUITE_P(EachShell, ShellFunction, ::testing::ValuesIn(kShells),
                         [](const auto& info) { return std::string(info.param.name); });

// bash with set -e and set -u, as a script has them: the function cleans up
// and returns the program's status before set -e ends the script.
TEST(ShellFunctionInBash, SetEAndSetUDoNotCutTheFunctionShort) {
    if (!installed("bash")) GTEST_SKIP() << "bash is not installed";
    TempDir drive, home, files;
    fs::create_directories(drive.path() + "/sub");
    fs::create_directories(home.path() + "/tmp");
    write_file(drive.path() + "/hopper.dat", DataFileBuilder().contents(0, 36, "\\sub").bytes());
    const std::string script =
        "set -eu; eval \"$(hopscotter --shell bash)\"; hop \"$@\"; "
        "printf '%s' \"$PWD\" > " +
        files.file("pwd") + "; echo " + "survived";
    TmuxOptions options;
    const std::string build = fs::path(HS_BINARY).parent_path();
    options.env = {{"PATH", build + ":" + std::getenv("PATH")},
                   {"HOPSCOTTER_DRIVE_C", drive.path()},
                   {"TMPDIR", home.path() + "/tmp"}};
    // A hop and Esc: the script goes on in the directory.
    const auto hop_and_go_on = [&](const TmuxOptions& with) {
        fs::remove(files.file("pwd"));
        TmuxSession session({"bash", "-c", script, "bash"}, with);
        ASSERT_TRUE(session.wait_for_text("DIRECTORY KEYS"));
        session.press("F1");
        ASSERT_TRUE(session.wait_for_text("DIRECTORY C:\\sub"));
        session.press("Escape");
        ASSERT_TRUE(session.wait_exit());
        EXPECT_EQ(session.exit_status(), 0);
        EXPECT_EQ(read_file(files.file("pwd")), drive.path() + "/sub");
    };
    hop_and_go_on(options);
    // A data file that is not there: 255, and set -e ends the script only
    // once the function has returned it, its file removed.
    {
        TmuxSession session({"bash", "-c", script, "bash", "zzz"}, options);
        ASSERT_TRUE(session.wait_for_text("FILE ACCESS ERROR"));
        session.type("x");
        ASSERT_TRUE(session.wait_exit());
        EXPECT_EQ(session.exit_status(), 255);
        EXPECT_EQ(file_names(home.path() + "/tmp"), std::vector<std::string>{});
    }
    // An rm that fails leaves the file behind, but the script goes on all
    // the same, in the directory.
    {
        TempDir bin;
        write_file(bin.file("rm"), "#!/bin/sh\nexit 1\n");
        fs::permissions(bin.file("rm"), fs::perms::owner_all);
        TmuxOptions failing_rm = options;
        failing_rm.env[0].second = bin.path() + ":" + failing_rm.env[0].second;  // PATH
        hop_and_go_on(failing_rm);
    }
}

}  // namespace
}  // namespace hs::test
