// The user's editor for --edit: what run_editor reports for an editor that
// ends, is ended by a signal or cannot be started at all, and the
// interrupt and quit dispositions the editor finds. Each case runs in a
// child process, which owns its environment and its signal dispositions.
#include "platform/system/editor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

using test::TempDir;

// An executable file in dir named editor, holding contents.
void put_editor(const TempDir& dir, const std::string& contents) {
    test::write_file(dir.file("editor"), contents);
    chmod(dir.file("editor").c_str(), 0755);
}

// run_editor in a child with dir first on PATH and neither VISUAL nor
// EDITOR set, after prepare: its status, then what the editor left in the
// file it was given.
std::string run_in_child(const TempDir& dir, void (*prepare)() = nullptr) {
    const auto child = test::run_in_child([&] {
        unsetenv("VISUAL");
        unsetenv("EDITOR");
        setenv("PATH", (dir.path() + ":/usr/bin:/bin").c_str(), 1);
        if (prepare) prepare();
        std::string name;
        const std::string file = dir.file("edited");
        test::write_file(file, "");
        const int status = run_editor(file.c_str(), name);
        return "status " + std::to_string(status) + (name == dir.file("editor") ? "" : " " + name) +
               "\n" + test::read_file(file);
    });
    if (!child) return "!no child process";
    if (!WIFEXITED(child->status)) return child->text + "!the child did not end normally";
    return child->text;
}

// The editor's status, 128 plus the signal that ended it, or -1 when it
// could not be started: a file on PATH that no exec can run (no format the
// system knows) is no editor that ran and failed.
TEST(RunEditor, TheStatusSaysHowTheEditorEndedOrThatItNeverStarted) {
    const struct {
        const char* what;
        std::string contents;
        std::string outcome;
    } cases[] = {
        {"ends well", "#!/bin/sh\necho edited > \"$1\"\n", "status 0\nedited\n"},
        {"fails", "#!/bin/sh\nexit 3\n", "status 3\n"},
        {"killed", "#!/bin/sh\nkill -TERM $$\n", "status 143\n"},
        {"no format", std::string("\x7f\x01\x02\x03 not a program\n"), "status -1\n"},
        {"missing interpreter", "#!/no/such/interpreter\n", "status -1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        put_editor(dir, c.contents);
        EXPECT_EQ(run_in_child(dir), c.outcome);
    }
}

// Ctrl+C and Ctrl+\ are the editor's: it gets them with their default
// action, unless whoever started the program had them ignored (a
// background job, nohup), and then the editor keeps them ignored too.
TEST(RunEditor, TheEditorGetsInterruptAndQuitAsTheProgramFoundThem) {
    // The editor notes whether SIGINT (bit 1) and SIGQUIT (bit 2) of its
    // ignored signals are set.
    const std::string editor =
        "#!/bin/sh\n"
        "mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\n"
        "echo \"int $(( (0x$mask >> 1) & 1 )) quit $(( (0x$mask >> 2) & 1 ))\" > \"$1\"\n";
    const struct {
        const char* what;
        void (*prepare)();
        std::string outcome;
    } cases[] = {
        {"as found", nullptr, "status 0\nint 0 quit 0\n"},
        {"both ignored",
         [] {
             signal(SIGINT, SIG_IGN);
             signal(SIGQUIT, SIG_IGN);
         },
         "status 0\nint 1 quit 1\n"},
        {"interrupt ignored", [] { signal(SIGINT, SIG_IGN); }, "status 0\nint 1 quit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        put_editor(dir, editor);
        EXPECT_EQ(run_in_child(dir, c.prepare), c.outcome);
    }
}

}  // namespace
}  // namespace hs
