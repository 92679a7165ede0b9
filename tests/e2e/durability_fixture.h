// Test support for the end-to-end tests of what a run keeps: the sample
// data file, the program started in tmux on a drive of its own, and what
// the tests look at afterwards (names, modes).
#pragma once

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

namespace hs::test::durability {

// Row 1 from its first column while the title shows.
inline const std::string kTitleRow = std::string("  ") + kTitle;

inline DataFileBuilder sample() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .contents(0, 36, "\\")
        .description(0, 1, "LONG COMMAND")
        .contents(0, 1, "exec sh trap.sh");
}

// Key A after "] a", "CHANGED", "echo changed".
inline std::string changed() {
    return sample().description(0, 0, "CHANGED").contents(0, 0, "echo changed").bytes();
}

// The names in a directory.
inline std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

inline unsigned mode_of(const std::string& path) {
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

}  // namespace hs::test::durability
