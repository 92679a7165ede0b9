// --export, --import and --edit run as a user runs them: the real binary on
// a temporary drive, editors that are small scripts, a locked data file
// asked for its codeword on a real terminal (tmux) and refused without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/recorder.h"
#include "support/shell_run.h"
#include "support/tmux_driver.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::read_file;
using test::ShellResult;
using test::TempDir;
using test::write_file;
using testing::HasSubstr;
using testing::Not;

// The digest of "secret" as a locked data file's header holds it.
const std::string kLockedHeader = std::string("1\t") + test::kSecretDigest;

// Gives the permission bits with set-user-ID, set-group-ID and sticky, or 0 if stat fails. An
// absent file therefore fails a comparison with 0640 or 0600 instead of passing unseen.
unsigned mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Two keys on operation page 0 and one directory key, to change in a test.
DataFileBuilder small_keys(const std::string& header = "0\t") {
    // The arguments are page, key index and text. A to Z take the indexes from 0 and F1 to F9
    // those from 36, so A is 0, B is 1 and HOME lies on F1. Its contents are a single backslash.
    // The builder itself is returned, so a test can override one key and compare the resulting
    // bytes with what the program wrote.
    return DataFileBuilder()
        .header(header)
        .description(0, 0, "LIST")
        .contents(0, 0, "ls -la | less")
        .description(0, 1, "COPY $ TO $")
        .contents(0, 1, "cp -i $ $")
        .description(0, 36, "HOME")
        .contents(0, 36, "\\");
}

// The same keys as finished bytes. Tests write them to the drive and compare against them again
// after a run that must leave the data file alone.
std::string small_file(const std::string& header = "0\t") {
    return small_keys(header).bytes();
}

// Runs the binary through the shell with its data file, its temporary files and the test's own
// scripts in three separate directories. Because editors, key texts and notes go to the scripts
// directory, a listing of the drive or of the temporary directory shows just what the program left
// there. The helpers build on one another: edit() writes an editor script and calls hop(), which
// puts env() in front of the command line.
class TextFormCommands : public testing::Test {
  protected:
    // Drive C and the temporary directory of --edit, each private to the test.
    TempDir drive, temp, scripts;

    // Shell assignments to stand in front of a command, so they hold for that command alone. The
    // space at the end is needed, as callers append the next word directly.
    std::string env() const {
        return "HOPSCOTTER_DRIVE_C=" + drive.path() + " TMPDIR=" + temp.path() +
               " HOPSCOTTER_DEFAULT_CODEWORD=hopper ";
    }
    ShellResult hop(const std::string& args, const std::string& input = "",
                    const std::string& more_env = "") const {
        // The extra environment stands between env() and the binary, so it may be more assignments
        // or a wrapping command such as "setsid -w ". It must end with a space, or it would run
        // into the path of the binary.
        return test::run_shell(env() + more_env + HS_BINARY " " + args, input);
    }
    // Runs --edit with an editor script of the given body ($1 is the file).
    ShellResult edit(const std::string& editor_body, const std::string& answers = "",
                     const std::string& args = "--edit") const {
        // The script always has the same path, so a second call replaces the first editor. A file
        // the script keeps beside itself, such as "$0.count", survives from call to call. VISUAL
        // is set empty so that one inherited from the caller's environment cannot win over EDITOR.
        const std::string editor = scripts.file("editor");
        test::write_script(editor, "#!/bin/sh\n" + editor_body + "\n");
        return hop(args, answers, "VISUAL= EDITOR=" + editor + " ");
    }
    std::string data_file(const std::string& name = "hopper.dat") const {
        return read_file(drive.file(name));
    }
    void put_data_file(const std::string& bytes) const {
        write_file(drive.file("hopper.dat"), bytes);
    }
    // Each call overwrites the same keys.txt, so a test can hold only one such text at a time.
    std::string text_file(const std::string& text) const {
        write_file(scripts.file("keys.txt"), text);
        return scripts.file("keys.txt");
    }
    // The temporary directory holds nothing: --edit left no file behind.
    void expect_no_temporary_files() const {
        EXPECT_EQ(test::file_names(temp.path()), std::vector<std::string>{});
    }
};

TEST_F(TextFormCommands, ExportThenImportGivesTheDataFileBackByteForByte) {
    // The demo file is a real data file rather than one from the builder, so the round trip also
    // covers whatever it holds beyond the few keys of small_file().
    const std::string demo = read_file(HS_SOURCE_DIR "/demo/hopper.dat");
    put_data_file(demo);
    const ShellResult exported = hop("--export");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    // The description is padded to 20 columns: "LIST DIRECTORY" has 14 characters, so 6 spaces
    // fill it up and one more stands before the bar.
    EXPECT_THAT(exported.out, HasSubstr("A   LIST DIRECTORY       | ls -la\n"));

    // The text goes in once by file name and once through standard input as "-". The comparison of
    // the bytes after both runs covers either one having rewritten the file.
    const ShellResult from_file = hop("--import " + text_file(exported.out));
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, "hopscotter: no changes\n");
    const ShellResult from_input = hop("--import -", exported.out);
    EXPECT_EQ(from_input.status, 0) << from_input.err;
    EXPECT_EQ(data_file(), demo);
}

// The FILE of --import is the user's input: a pipe named by its path (as
// <(command) and /dev/stdin name one) or a FIFO with its writer serves.
TEST_F(TextFormCommands, AnImportReadsItsTextFromAPipeOrAFifo) {
    put_data_file(small_file());
    const std::string text = hop("--export").out;
    text_file(text);
    const std::string fifo = scripts.file("keys.fifo");
    // The assignments are kept next to the binary, not at the start of the line: in "cat ... |
    // binary" a leading assignment would reach cat only. In the FIFO case the writer runs in the
    // background, because opening a FIFO for writing blocks until a reader opens it; in the
    // foreground the shell would never get to the import.
    const std::string binary = env() + HS_BINARY;
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"a pipe", "cat " + scripts.file("keys.txt") + " | " + binary + " --import /dev/stdin"},
        {"a FIFO", "mkfifo " + fifo + "; cat " + scripts.file("keys.txt") + " > " + fifo + " & " +
                       binary + " --import " + fifo + "; wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellResult r = test::run_shell(c.line);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "hopscotter: no changes\n");
        EXPECT_EQ(r.err, "");
    }
    // A directory can be named like a file but not read, so it must end in an error with status 1
    // and not count as an empty text, which would remove keys.
    const ShellResult directory = hop("--import " + scripts.path());
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "hopscotter: cannot read " + scripts.path() + ": Is a directory\n");
    EXPECT_EQ(data_file(), small_file());
}

TEST_F(TextFormCommands, AnImportWritesTheListedKeysEmptiesTheRestAndKeepsTheMode) {
    put_data_file(small_file());
    // The mode differs from the 0600 that a newly made data file gets, so a replacement that
    // forgot to carry the old mode over would be noticed.
    chmod(drive.file("hopper.dat").c_str(), 0640);
    // Against small_file(), A has new contents, Q on page 2 is new, and B and F1 are not listed
    // and so are emptied: 1 added, 1 changed, 2 removed. The key may be written in lower case, and
    // the quotes keep the spaces around QUIT, which would otherwise be taken as padding.
    const std::string text =
        "# by hand\n"
        "header_background = 1\nheader_foreground = 14\n"
        "option_background = 4\noption_foreground = 15\n"
        "lock = free\n"
        "[operation page 0]\n"
        "A LIST | ls -l\n"
        "[operation page 2]\n"
        "q \"  QUIT  \" | exit\n";
    const ShellResult r = hop("--import " + text_file(text));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hopscotter: wrote " + drive.file("hopper.dat") +
                         ": 1 key added, 1 changed, 2 removed, colours changed\n");
    // The four colours land in the order of the text: header background 1 and foreground 14, then
    // option background 4 and foreground 15. Q is index 16, counted from A as 0.
    EXPECT_EQ(data_file(), DataFileBuilder()
                               .description(0, 0, "LIST")
                               .contents(0, 0, "ls -l")
                               .description(2, 16, "  QUIT  ")
                               .contents(2, 16, "exit")
                               .colours("1\t14\t4\t15")
                               .bytes());
    EXPECT_EQ(mode_of(drive.file("hopper.dat")), 0640u);
    // The data file is the only name on the drive, so no temporary or backup file stays behind
    // after the write.
    EXPECT_EQ(test::file_names(drive.path()), std::vector<std::string>{"hopper.dat"});
}

TEST_F(TextFormCommands, AnImportMakesADataFileThatIsNotThereYet) {
    // F9 is the ninth directory key and so has index 36 + 8 = 44. The lock line carries the digest
    // as it stands, and it reappears unchanged behind the flag 1 in the new header.
    const std::string text = std::string("lock = locked ") + test::kSecretDigest +
                             "\n[directory page 4]\nF9 TMP | \\tmp\n";
    const ShellResult r = hop("--import - BAK", text);
    EXPECT_EQ(r.status, 0) << r.err;
    // The extension was given as BAK, but the file on disk is named in lower case.
    EXPECT_EQ(data_file("hopper.bak"), DataFileBuilder()
                                           .header(kLockedHeader)
                                           .description(4, 44, "TMP")
                                           .contents(4, 44, "\\tmp")
                                           .bytes());
    EXPECT_EQ(mode_of(drive.file("hopper.bak")), 0600u);
}

TEST_F(TextFormCommands, ABrokenTextIsNamedLineByLineAndWritesNothing) {
    put_data_file(small_file());
    const std::string file = text_file(
        "[operation page 0]\n"
        "A THIS DESCRIPTION IS TOO LONG | ls\n"
        "B ok | fine\n"
        "B again | twice\n"
        "[directory page 0]\n"
        "F10 x | y\n");
    const ShellResult r = hop("--import " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, file + ":2: the description has 28 characters; at most 20 fit\n" + file +
                         ":4: B of operation page 0 is given twice (first on line 3)\n" + file +
                         ":6: unknown key 'F10' (directory keys are F1 to F9)\n"
                         "hopscotter: nothing written\n");
    EXPECT_EQ(data_file(), small_file());
}

// The error lines name the file and quote its text with control
// characters shown as text: a key name that holds an escape sequence must
// not retitle or clear the user's terminal.
TEST_F(TextFormCommands, ErrorLinesShowControlCharactersAsText) {
    put_data_file(small_file());
    // Each case gives the raw bytes and the message expected for them. The C1 control U+009B works
    // like ESC [ on terminals that honour it, and is shown by its code point, not by its two UTF-8
    // bytes. Its string literal is split before "2J" because a hex escape takes in every hex digit
    // that follows, so the 2 would become part of it.
    const struct {
        const char* label;
        std::string name;  // of the text file, in the scripts directory
        std::string text;
        std::string err;  // after the file's shown name
    } cases[] = {
        {"a key name that retitles", "keys.txt", "[operation page 0]\n\x1b]0;owned\x07 x | y\n",
         ":2: unknown key '\\x1b]0;owned\\x07' (operation keys are A to Z and 0 to 9)\n"},
        {"a section that clears", "keys.txt", "[\x1b[2J page 0]\n",
         ":1: unknown section '[\\x1b[2J page 0]' (the sections are [directory page N] and "
         "[operation page N])\n"},
        {"a C1 control in UTF-8", "keys.txt",
         "[operation page 0]\n\xC2\x9B"
         "2J x | y\n",
         ":2: unknown key '\\u009b2J' (operation keys are A to Z and 0 to 9)\n"},
        {"the file's own name", "keys\x1b[2J.txt", "[operation page 0]\nA x\n",
         ":2: no '|' between the description and the contents\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(scripts.file(c.name), c.text);
        // The quotes keep the shell from reading the bracket in the last file name as a pattern.
        const std::string quoted = "'" + scripts.file(c.name) + "'";
        const ShellResult r = hop("--import " + quoted);
        EXPECT_EQ(r.status, 1);
        std::string shown = scripts.file(c.name);
        // Replaces each escape byte with the four visible characters \x1b. The replacement holds
        // no escape byte itself, so the loop ends. Names without one pass through unchanged.
        for (size_t p; (p = shown.find('\x1b')) != std::string::npos;) shown.replace(p, 1, "\\x1b");
        EXPECT_EQ(r.err, shown + c.err + "hopscotter: nothing written\n");
        EXPECT_EQ(data_file(), small_file());
    }
    // The line of a file that cannot be read names it so too.
    const ShellResult missing = hop("--import '" + scripts.file("no\x07such") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hopscotter: cannot read " + scripts.file("no\\x07such") +
                               ": No such file or directory\n");
}

// Status 2 marks a command line that cannot be carried out as given, status 1 a well-formed one
// that failed. Scripts can tell the two apart, so the last check holds an absent data file to
// status 1.
TEST_F(TextFormCommands, WrongUsageEndsWithStatusTwo) {
    put_data_file(small_file());
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--import", "--import needs a FILE"},
        {"--export exe", "'exe' cannot name a data file extension"},
        {"--edit Com1", "'Com1' cannot name a data file extension"},
        {"--import - a/b", "'a/b' cannot name a data file extension"},
        {"--export dat more", "--export takes at most one extension"},
        {"--import - dat more", "--import takes a FILE and at most one extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ShellResult r = hop(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
    // A data file that is not there is no usage error: nothing to export.
    const ShellResult missing = hop("--export net");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot open data file " + drive.file("hopper.net")));
    EXPECT_EQ(data_file(), small_file());
}

TEST_F(TextFormCommands, EditWritesAChangedKeyAndSaysWhatChanged) {
    put_data_file(small_file());
    // The editor also notes how it found the file: private, and named for it.
    const ShellResult r = edit("stat -c '%a %n' \"$1\" > " + scripts.file("seen") +
                               "\nsed -i 's/^B   COPY \\$ TO \\$ .*/B   COPY | cp -a $ $/' \"$1\"");
    // Description and contents of B both change, yet the count is 1, since keys are counted and
    // not fields. The colours stay the same, so the message does not mention them.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hopscotter: wrote " + drive.file("hopper.dat") +
                         ": 0 keys added, 1 changed, 0 removed\n");
    EXPECT_EQ(data_file(),
              small_keys().description(0, 1, "COPY").contents(0, 1, "cp -a $ $").bytes());
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. What follows the last dot of the name differs from run to run and is left open.
    EXPECT_EQ(
        read_file(scripts.file("seen")).rfind("600 " + temp.path() + "/hopscotter-hopper.dat.", 0),
        0u)
        << read_file(scripts.file("seen"));
    expect_no_temporary_files();
}

TEST_F(TextFormCommands, EditWithoutAChangeWritesNothing) {
    put_data_file(small_file());
    // Here the text is altered but the keys it describes are not, so the comparison has to be made
    // on the parsed keys. The second run, with "true" as editor, covers a file not touched at all.
    const ShellResult r = edit("sed -i 's/^# .*/# only a comment changed/' \"$1\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hopscotter: no changes\n");
    EXPECT_EQ(edit("true").out, "hopscotter: no changes\n");
    EXPECT_EQ(data_file(), small_file());
    expect_no_temporary_files();
}

// The first edit makes a description too long; asked to edit again, the
// second mends it.
constexpr const char* kBreakThenMend =
    "n=$(cat \"$0.count\" 2>/dev/null || echo 0); echo $((n + 1)) > \"$0.count\"\n"
    "if [ \"$n\" = 0 ]; then sed -i 's/^A   LIST /A   LIST EVERYTHING THERE IS /' \"$1\"\n"
    "else sed -i 's/^A   LIST EVERYTHING THERE IS /A   LIST ALL /' \"$1\"; fi";

TEST_F(TextFormCommands, EditShowsErrorsAndAsksAgainUntilTheTextIsMended) {
    put_data_file(small_file());
    // "maybe" is neither answer, so the question is put a second time without starting the editor;
    // "y" then starts it. That gives two prompts in a row but a count of 2 editor runs.
    const ShellResult r = edit(kBreakThenMend, "maybe\ny\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(scripts.file("editor.count")), "2\n");
    ASSERT_THAT(r.err, HasSubstr(temp.path() + "/hopscotter-hopper.dat."));
    // "LIST EVERYTHING THERE IS" has 24 characters. The second sed looks for that very text, so it
    // can mend it only if the program hands back the user's broken text instead of a fresh export.
    EXPECT_THAT(r.err, HasSubstr(":23: the description has 24 characters; at most 20 fit\n"
                                 "Edit again? [y/n] Edit again? [y/n] "));
    EXPECT_EQ(data_file(), small_keys().description(0, 0, "LIST ALL").bytes());
    expect_no_temporary_files();
}

TEST_F(TextFormCommands, GivingUpAnEditWritesNothing) {
    // The empty answer is the end of input, which must count as giving up and not make the program
    // ask forever.
    for (const char* answers : {"n\n", ""}) {
        SCOPED_TRACE(answers);
        put_data_file(small_file());
        // The script breaks the text only when its count is 0. With the count of the previous
        // round left in place, it would take the mending branch, find nothing to mend and end in
        // "no changes" with status 0.
        std::remove(scripts.file("editor.count").c_str());
        const ShellResult r = edit(kBreakThenMend, answers);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("Edit again? [y/n] "));
        EXPECT_THAT(r.err, HasSubstr("hopscotter: nothing written\n"));
        EXPECT_EQ(data_file(), small_file());
        expect_no_temporary_files();
    }
}

TEST_F(TextFormCommands, TheEditorIsVisualThenEditorThenOneOnThePath) {
    put_data_file(small_file());
    const std::string bin = scripts.file("bin");
    ASSERT_EQ(test::run_shell("mkdir " + bin).status, 0);
    // Each editor says who it is; none changes the file.
    for (const char* name : {"visual", "editor-setting", "editor", "vi"})
        test::write_script(bin + "/" + name,
                           std::string("#!/bin/sh\necho ") + name + " >> " + scripts.file("ran"));
    // The PATH holds this directory alone, so no editor installed on the machine can be picked up.
    // The scripts manage with that, as they name /bin/sh in full and echo is built into it.
    const std::string path = "PATH=" + bin + " ";
    EXPECT_EQ(hop("--edit", "", path + "VISUAL=visual EDITOR=editor-setting ").status, 0);
    // An empty VISUAL counts as not set. The next two runs remove both variables with env -u, and
    // deleting "editor" between them leaves "vi" as the one to be found.
    EXPECT_EQ(hop("--edit", "", path + "VISUAL= EDITOR=editor-setting ").status, 0);
    EXPECT_EQ(hop("--edit", "", "env -u VISUAL -u EDITOR " + path).status, 0);
    std::remove((bin + "/editor").c_str());
    EXPECT_EQ(hop("--edit", "", "env -u VISUAL -u EDITOR " + path).status, 0);
    // Each script appends its name, so the file records which editors ran and in what order, one
    // for each of the four runs.
    EXPECT_EQ(read_file(scripts.file("ran")), "visual\neditor-setting\neditor\nvi\n");

    // The scripts directory holds the editors only one level down, in bin, so a search there finds
    // none. Calling edit() in this test would put a file named "editor" in it and spoil this case.
    const ShellResult none =
        hop("--edit", "", "env -u VISUAL -u EDITOR PATH=" + scripts.path() + " ");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "hopscotter: no editor found: set VISUAL or EDITOR; nothing written\n");
    // A failing editor stops the edit even though the text is intact, and its exit status is
    // passed on in the message.
    const ShellResult failing = hop("--edit", "", "VISUAL=false ");
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.err, "hopscotter: the editor false ended with status 1; nothing written\n");
    EXPECT_EQ(data_file(), small_file());
    expect_no_temporary_files();
}

// Under nohup (a hang-up ignored from the start) a hang-up while the editor
// runs ends nothing: the edit goes on to its end.
TEST_F(TextFormCommands, AnEditUnderNohupOutlivesAHangUp) {
    put_data_file(small_file());
    const std::string bin = scripts.file("bin");
    ASSERT_EQ(test::run_shell("mkdir " + bin).status, 0);
    // Found on PATH, the editor is the program's own child.
    test::write_script(bin + "/editor", "#!/bin/sh\nkill -HUP $PPID\nsleep 0.2\n");
    // An ignored signal stays ignored across exec, so the trap in the shell reaches the binary
    // through env. The trap has to be set before the program starts, so the command line is built
    // here and not by hop(). /usr/bin and /bin stay on the PATH because the editor script needs
    // sleep, which keeps it running while the signal arrives.
    const ShellResult r =
        test::run_shell("trap '' HUP; " + env() + "env -u VISUAL -u EDITOR PATH=" + bin +
                        ":/usr/bin:/bin " HS_BINARY " --edit");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hopscotter: no changes\n");
    EXPECT_EQ(data_file(), small_file());
    expect_no_temporary_files();
}

TEST_F(TextFormCommands, AWriteThatFailsLeavesTheDataFileAsItWas) {
    put_data_file(small_file());
    const std::string file = text_file("[operation page 0]\nA NEW | new\n");
    // A file size limit of one block: the new data file cannot be written,
    // nor a rescue copy of it.
    const ShellResult r = test::run_shell("ulimit -f 1; " + env() + HS_BINARY " --import " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("nothing written to " + drive.file("hopper.dat")));
    EXPECT_EQ(data_file(), small_file());
    // A partly written new file would show up here as a second name.
    EXPECT_EQ(test::file_names(drive.path()), std::vector<std::string>{"hopper.dat"});
}

TEST_F(TextFormCommands, ALockedFileIsExportedButNotChangedWithoutATerminal) {
    put_data_file(small_file(kLockedHeader));
    const ShellResult exported = hop("--export");
    EXPECT_EQ(exported.status, 0);
    EXPECT_THAT(exported.out,
                HasSubstr(std::string("lock = locked ") + test::kSecretDigest + "\n"));
    // setsid: no controlling terminal to ask for the codeword on.
    for (const std::string& args : {"--import " + text_file(exported.out), std::string("--edit")}) {
        SCOPED_TRACE(args);
        // With -w, setsid waits for the program and hands on its exit status even when it has to
        // fork.
        const ShellResult r = hop(args, "", "VISUAL=true setsid -w ");
        // The imported text is the file's own export and "true" edits nothing, so neither run
        // would change a key. The refusal still comes: the lock is checked whether or not there is
        // something to write.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  "hopscotter: hopper.dat is locked, and there is no terminal to ask for its "
                  "codeword on; nothing written\n");
    }
    EXPECT_EQ(data_file(), small_file(kLockedHeader));
}

// An extension beyond ASCII (é, byte 130 of code page 437 inside the
// program) names the file on disk, in the text and in every message as
// UTF-8, the form it was typed in.
TEST_F(TextFormCommands, AnExtensionBeyondAsciiIsNamedInUtf8Everywhere) {
    const std::string e_acute = "\xC3\xA9";
    write_file(drive.file("hopper." + e_acute), small_file(kLockedHeader));
    const std::string locale = "LC_ALL=C.UTF-8 ";
    const ShellResult exported = hop("--export " + e_acute, "", locale);
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The length includes the line end. Had the output none, npos + 1 would wrap to 0 and give an
    // empty string, which fails the comparison.
    EXPECT_EQ(exported.out.substr(0, exported.out.find('\n') + 1),
              "# hopscotter keys of hopper." + e_acute + "\n");

    const std::string seen = scripts.file("seen");
    test::write_script(scripts.file("editor"), "#!/bin/sh\necho \"$1\" > " + seen + "\n");
    for (const std::string& args :
         {"--import " + text_file(exported.out) + " " + e_acute, "--edit " + e_acute}) {
        SCOPED_TRACE(args);
        const ShellResult r =
            hop(args, "", locale + "VISUAL=" + scripts.file("editor") + " setsid -w ");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hopscotter: hopper." + e_acute +
                             " is locked, and there is no terminal to ask for its codeword on; "
                             "nothing written\n");
    }
    // The same name, now with a free header, lets the edit go as far as the editor, which notes
    // the path it was given.
    write_file(drive.file("hopper." + e_acute), small_file());
    const ShellResult edited =
        hop("--edit " + e_acute, "", locale + "VISUAL=" + scripts.file("editor") + " ");
    EXPECT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.out, "hopscotter: no changes\n");
    EXPECT_THAT(read_file(seen), HasSubstr("/hopscotter-hopper." + e_acute + "."));
}

// The codeword typed on a real terminal: the wrong one writes nothing, the
// right one writes, and neither shows as it is typed.
TEST_F(TextFormCommands, ALockedFileTakesItsCodewordOnTheTerminal) {
    put_data_file(small_file(kLockedHeader));
    const std::string text = hop("--export").out;
    std::string changed = text;
    // "ls -la | less" is 13 characters long. The bar inside the contents is exported as it is,
    // since only the first bar of a line separates description and contents.
    changed.replace(changed.find("ls -la | less"), 13, "ls -l");
    const std::string file = text_file(changed);
    test::TmuxOptions options;
    options.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}, {"TMPDIR", temp.path()}};
    // The order matters: the right codeword comes second and must report "wrote". Had the mistaken
    // one already written the change, the second run would find nothing to change and say so.
    struct Case {
        const char* typed;
        int status;
        const char* says;
    } cases[] = {{"mistaken", 1, "wrong codeword; nothing written"}, {"secret", 0, "wrote"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        test::TmuxSession session({HS_BINARY, "--import", file}, options);
        ASSERT_TRUE(session.started());
        // Typing has to wait for the prompt. Until the program turns echo off, the terminal would
        // show the characters itself.
        ASSERT_TRUE(session.wait_for_text("Codeword for hopper.dat:")) << session.screen();
        session.type(c.typed);
        session.press("Enter");
        ASSERT_TRUE(session.wait_exit()) << session.screen();
        EXPECT_EQ(session.exit_status(), c.status);
        ASSERT_TRUE(session.wait_for_text(c.says)) << session.screen();
        EXPECT_THAT(session.screen(), Not(HasSubstr(c.typed)));
    }
    // The header is expected unchanged: giving the codeword allows this one write and leaves the
    // file locked with the same digest.
    EXPECT_EQ(data_file(), small_keys(kLockedHeader).contents(0, 0, "ls -l").bytes());
}

// Unlocking by editing the lock line is refused; the lock stays.
TEST_F(TextFormCommands, EditingTheLockLineIsRefused) {
    put_data_file(small_file(kLockedHeader));
    const std::string editor = scripts.file("editor");
    test::write_script(editor, "#!/bin/sh\nsed -i 's/^lock = locked .*/lock = free/' \"$1\"\n");
    test::TmuxOptions options;
    options.env = {
        {"HOPSCOTTER_DRIVE_C", drive.path()}, {"TMPDIR", temp.path()}, {"EDITOR", editor}};
    test::TmuxSession session({HS_BINARY, "--edit"}, options);
    ASSERT_TRUE(session.started());
    // The codeword is asked for before the editor starts. It is the right one here, so what
    // follows is refused for the lock line alone.
    ASSERT_TRUE(session.wait_for_text("Codeword for hopper.dat:")) << session.screen();
    session.type("secret");
    session.press("Enter");
    ASSERT_TRUE(session.wait_for_text("Edit again? [y/n]")) << session.screen();
    // Only a short piece of the message is looked for, since a terminal breaks a long line across
    // rows.
    EXPECT_THAT(session.screen(), HasSubstr(":17: the lock line is not the"));
    // Declining ends the run with status 1, and the discarded text must leave neither a changed
    // data file nor a temporary one.
    session.type("n");
    session.press("Enter");
    ASSERT_TRUE(session.wait_exit()) << session.screen();
    EXPECT_EQ(session.exit_status(), 1);
    EXPECT_EQ(data_file(), small_file(kLockedHeader));
    expect_no_temporary_files();
}

}  // namespace
}  // namespace hs
