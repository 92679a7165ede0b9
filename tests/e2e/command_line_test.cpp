// The program as a new user meets it before the screen: its options, the
// starter data file, the settings it refuses, and its installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/shell_run.h"

namespace hs {
namespace {

using test::read_file;
using test::TempDir;

using Result = test::ShellResult;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The string goes to a shell as it stands, so callers can put VAR=value assignments in front of
// the program and use pipes, redirections and quotes. The result holds the exit status and the two
// output streams separately.
Result run(const std::string& command) {
    return test::run_shell(command);
}

// HS_BINARY comes from the build. Returning it as a std::string lets callers add literals with +,
// which two bare literals would not allow.
std::string binary() {
    return HS_BINARY;
}

// Counts newline characters, so a last line without its newline is not counted: "a\nb" gives 1 and
// "a" gives 0. An expected count of 1 therefore also demands that the line is ended.
size_t lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(CommandLine, HelpAndVersion) {
    const Result help = run(binary() + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: hopscotter"));
    // Each entry only has to occur somewhere in the help text; order and layout are left open. An
    // option or variable that is renamed in the help has to be renamed here too.
    for (const char* word : {"HOPSCOTTER_DRIVE_",
                             "COMSPEC",
                             "ESCDELAY",
                             "HOPSCOTTER_MOUSE",
                             "HOPSCOTTER_CURSOR",
                             "HOPSCOTTER_DEFAULT_CODEWORD",
                             "--init",
                             "--export",
                             "--import FILE",
                             "--edit",
                             "VISUAL",
                             "EDITOR",
                             "Tab",
                             "Esc",
                             "Shift+drag",
                             "--cd-file FILE",
                             "--shell bash|zsh|fish",
                             "--cmd NAME",
                             "-h | --help | -V | --version",
                             "eval \"$(hopscotter --shell bash)\"",
                             "hopscotter --shell fish | source",
                             "-- ends the options"})
        EXPECT_THAT(help.out, HasSubstr(word));
    EXPECT_EQ(help.err, "");

    const Result version = run(binary() + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, HasSubstr("hopscotter"));
    EXPECT_THAT(version.out, HasSubstr("2.4A"));
    EXPECT_EQ(lines(version.out), 1u);
}

// Each case is one start that must end with status 255 and a single line. The cases that expect
// "terminal" show the opposite of a refused setting: the settings were accepted and the start got
// as far as looking for a terminal, which it does not have here.
TEST(CommandLine, RefusalsBeforeTheScreenIsTouched) {
    TempDir drive;
    // The trailing space lets the assignment stand directly before further assignments or the
    // program's path.
    const std::string env = "HOPSCOTTER_DRIVE_C=" + drive.path() + " ";
    struct Case {
        std::string command;
        const char* says;
    } cases[] = {
        {env + binary() + " --frobnicate", "unknown option '--frobnicate'"},
        // Set but empty is unset: the start goes on to the terminal.
        {env + "HOPSCOTTER_DEFAULT_CODEWORD= " + binary(), "terminal"},
        {"HOPSCOTTER_DRIVE_C= HOME=" + drive.path() + " " + binary(), "terminal"},
        {"env -u HOME HOPSCOTTER_DRIVE_C= " + binary(), "no drive is mapped"},
        {"HOPSCOTTER_DRIVE_C= HOME= " + binary(), "no drive is mapped"},
        {env + "HOPSCOTTER_DEFAULT_CODEWORD=thirteen-char " + binary(),
         "HOPSCOTTER_DEFAULT_CODEWORD"},
        {env + "LC_ALL=C.UTF-8 HOPSCOTTER_DEFAULT_CODEWORD=\xE6\x97\xA5 " + binary(),
         "HOPSCOTTER_DEFAULT_CODEWORD holds a character"},
        {"env -u HOME " + binary(), "no drive"},
        {"HOPSCOTTER_DRIVE_C=relative/path " + binary(), "HOPSCOTTER_DRIVE_C"},
        // A missing directory stops the start only when no drive is left.
        {"HOPSCOTTER_DRIVE_C=" + drive.file("unmounted") + " " + binary(),
         "no drive can be used: HOPSCOTTER_DRIVE_C="},
        {"env -u HOPSCOTTER_DRIVE_C HOME=" + drive.file("unmounted") + " " + binary(),
         "no drive can be used: HOME="},
        {"HOPSCOTTER_DRIVE_C=" + drive.file("unmounted") + " HOPSCOTTER_DRIVE_D=" + drive.path() +
             " " + binary(),
         "terminal"},
        {env + binary(), "terminal"},  // standard input is not a terminal
        {env + "TERM=no-such-terminal script -qec '" + binary() + "' /dev/null",
         "no-such-terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const Result r = run(c.command);
        EXPECT_EQ(r.status, 255);
        // Both streams are searched because the case that goes through script gives the program a
        // pseudo-terminal, and what it writes there comes back on script's standard output.
        EXPECT_THAT(r.err + r.out, HasSubstr(c.says));
        EXPECT_THAT(r.err, Not(HasSubstr("thirteen-char"))) << "a codeword was echoed";
        EXPECT_EQ(lines(r.err + r.out), 1u) << r.err << r.out;  // one line, wherever it went
    }
}

TEST(CommandLine, InitWritesAStarterFileOnceAndItLoads) {
    TempDir drive;
    const std::string env = "HOPSCOTTER_DRIVE_C=" + drive.path() + " ";
    const Result first = run(env + binary() + " --init");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr(drive.file("hopper.dat")));
    // The starter file must match the demo byte for byte, so a change to one has to be made in the
    // other.
    EXPECT_EQ(read_file(drive.file("hopper.dat")),
              read_file(std::string(HS_SOURCE_DIR) + "/demo/hopper.dat"));
    struct stat st;
    ASSERT_EQ(stat(drive.file("hopper.dat").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Contents that --init would never write show whether the second run left the file alone or
    // replaced it.
    test::write_file(drive.file("hopper.dat"), "mine");
    const Result again = run(env + binary() + " --init");
    EXPECT_EQ(again.status, 255);
    EXPECT_THAT(again.err, HasSubstr("exists"));
    EXPECT_EQ(read_file(drive.file("hopper.dat")), "mine");

    // The extension is given in capitals and the file is looked for as hopper.bak, so this also
    // checks that the name is put in lower case.
    const Result empty = run(env + binary() + " --init --empty BAK");
    EXPECT_EQ(empty.status, 0) << empty.err;
    const std::string bytes = read_file(drive.file("hopper.bak"));
    // The sizes add up to 1811 bytes. The last 7 are the four digits and three tabs compared
    // below, with no newline after them.
    EXPECT_EQ(bytes.size(), 4u + 1800u + 7u);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "7\t0\t0\t7");

    EXPECT_EQ(run(env + binary() + " --init exe").status, 255);
    EXPECT_EQ(run(env + binary() + " --init a/b").status, 255);
}

TEST(CommandLine, ShortOptionsAndTheEndOfTheOptionsAsInEveryLinuxTool) {
    const Result help = run(binary() + " -h");
    EXPECT_EQ(help.status, 0);
    // Comparing the whole output with that of the long option is enough here, since HelpAndVersion
    // checks what the text says.
    EXPECT_EQ(help.out, run(binary() + " --help").out);
    const Result version = run(binary() + " -V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, run(binary() + " --version").out);

    TempDir drive;
    const std::string env = "HOPSCOTTER_DRIVE_C=" + drive.path() + " ";
    // An option where an extension was expected is refused, and no file
    // named after it is made.
    const Result unknown = run(env + binary() + " --init --ab");
    EXPECT_EQ(unknown.status, 255);
    EXPECT_EQ(unknown.err, "hopscotter: unknown option '--ab' (try --help)\n");
    const Result two = run(env + binary() + " --init a b");
    // An unknown option ends with 255, but a known option used wrongly ends with 2.
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "hopscotter: --init takes at most one extension (try --help)\n");
    // The drive was fresh, so an empty listing proves that neither refused command created a file.
    EXPECT_EQ(test::file_names(drive.path()), std::vector<std::string>{});
    // After --, an extension may begin with '-'.
    const Result dashed = run(env + binary() + " --init -- -x");
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(test::file_names(drive.path()), std::vector<std::string>{"hopper.-x"});
}

TEST(CommandLine, ShellPrintsAFunctionEachShellReadsAndNamesTheShellsItKnows) {
    for (const char* shell : {"bash", "zsh", "fish"}) {
        SCOPED_TRACE(shell);
        const Result code = run(binary() + " --shell " + shell + " --cmd jump");
        EXPECT_EQ(code.status, 0);
        EXPECT_EQ(code.err, "");
        EXPECT_THAT(code.out, HasSubstr("function jump"));
        // The shell word "command" bypasses functions, so a function that is itself called
        // hopscotter would run the program and not call itself without end.
        EXPECT_THAT(code.out, HasSubstr("command hopscotter --cd-file"));
        // Output that cannot be written is an error, not a quiet status 0.
        const Result full = run(binary() + " --shell " + shell + " >/dev/full");
        // Every write to /dev/full fails with ENOSPC, which gives the "No space left on device" in
        // the message.
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err,
                  "hopscotter: the shell function could not be written: No space left on device\n");
        // A shell that is not installed skips only the syntax check; the checks of the text above
        // have run for it already.
        if (run(std::string("command -v ") + shell).status != 0) continue;
        // Read without running it: no syntax error.
        const Result parsed = run(binary() + " --shell " + shell + " | " + shell + " -n");
        // A pipeline's status is that of its last command, so this is the shell's verdict on the
        // code, not the program's own status.
        EXPECT_EQ(parsed.status, 0) << parsed.err;
        EXPECT_EQ(parsed.err, "");
    }
    const Result unknown = run(binary() + " --shell tcsh");
    EXPECT_EQ(unknown.status, 2);
    // Standard output is meant for eval or source, so a refusal must print nothing there, or the
    // user's shell would run it.
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "hopscotter: unknown shell 'tcsh': --shell takes bash, zsh or fish (try --help)\n");
    // The quotes pass x;rm as one argument. The name becomes part of code that a shell evaluates,
    // so one holding a semicolon has to be refused.
    const Result name = run(binary() + " --shell bash --cmd 'x;rm'");
    EXPECT_EQ(name.status, 2);
    EXPECT_EQ(name.out, "");
}

TEST(CommandLine, CdFileIsEmptiedByEveryCommandAndOneThatCannotBeWrittenIsOneLine) {
    TempDir drive;
    const std::string env = "HOPSCOTTER_DRIVE_C=" + drive.path() + " ";
    const std::string file = drive.file("cd");
    // The stale path makes the check meaningful: the file can only be empty afterwards if the
    // program emptied it.
    test::write_file(file, "/somewhere/stale");
    const Result init = run(env + binary() + " --cd-file " + file + " --init");
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(read_file(file), "");

    // A directory cannot take it: one line, and the command is done all the same.
    const Result refused = run(env + binary() + " --cd-file " + drive.path() + " --export");
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.err,
              "hopscotter: cannot write the directory to " + drive.path() + ": Is a directory\n");
    EXPECT_THAT(refused.out, HasSubstr("# hopscotter keys"));

    // A command line that is refused empties it too.
    test::write_file(file, "/somewhere/stale");
    const Result unknown = run(env + binary() + " --cd-file " + file + " --bogus");
    EXPECT_EQ(unknown.status, 255);
    EXPECT_EQ(read_file(file), "");

    // Without a terminal the run ends at once, with 255, and leaves it empty.
    test::write_file(file, "/somewhere/stale");
    const Result run_without_terminal = run(env + binary() + " --cd-file " + file);
    EXPECT_EQ(run_without_terminal.status, 255);
    EXPECT_EQ(read_file(file), "");
}

// The same files go into the Debian package.
TEST(Installation, TheTreeHoldsTheProgramItsManualTheReadmeAndTheDemoOnly) {
    TempDir dest;
    // The directory that holds the binary is taken as the build tree that cmake --install needs.
    const std::string build = std::filesystem::path(HS_BINARY).parent_path();
    const Result staged =
        run("DESTDIR=" + dest.path() + " cmake --install " + build + " --prefix /opt/hs");
    ASSERT_EQ(staged.status, 0) << staged.err << staged.out;
    std::vector<std::string> files;
    // DESTDIR is put in front of the prefix, so cutting off its length leaves the path as
    // installed, such as /opt/hs/bin/hopscotter. Directories are left out of the list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dest.path()))
        if (!entry.is_directory())
            files.push_back(entry.path().string().substr(dest.path().size()));
    // Directory iteration has no fixed order, so the list is sorted to match the alphabetical one
    // below.
    std::sort(files.begin(), files.end());
    // The lists must be equal, so a file installed in addition fails the test just as a missing
    // one does.
    EXPECT_EQ(files, (std::vector<std::string>{
                         "/opt/hs/bin/hopscotter",
                         "/opt/hs/share/doc/hopscotter/README.md",
                         "/opt/hs/share/doc/hopscotter/examples/hopper.dat",
                         "/opt/hs/share/man/man1/hopscotter.1",
                     }));
}

TEST(Manual, RendersWithoutWarnings) {
    if (run("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
    const Result r =
        run("groff -man -ww -z -Tutf8 " + std::string(HS_SOURCE_DIR) + "/docs/hopscotter.1");
    EXPECT_EQ(r.status, 0);
    // groff can warn and still end with status 0, so the empty error output is what shows that
    // there were no warnings.
    EXPECT_EQ(r.err, "");
    // Plain text: no overstrike bold or underline, no colour escapes.
    const Result text =
        run("groff -man -Tascii -P-cbou " + std::string(HS_SOURCE_DIR) + "/docs/hopscotter.1");
    // The headings can be found as plain words only because overstriking is off; a bold letter
    // would otherwise be printed as letter, backspace, letter.
    for (const char* section : {"SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "FILES", "EXIT STATUS"})
        EXPECT_THAT(text.out, HasSubstr(section));
}

}  // namespace
}  // namespace hs
