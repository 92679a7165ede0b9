// The key operations on a real terminal: tmux runs the program on temporary
// drives, the tests type at it, read the pane back and look at the commands
// it ran and the data files it left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/help_pages.h"
#include "support/host_paths.h"
#include "support/recorder.h"
#include "support/screens.h"
#include "support/terminal_capture.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The sample data file: a few keys on page 0, F1 and A on page 1.
DataFileBuilder sample() {
    // Key numbers 0 to 35 are the operation keys, so A is 0, D is 3 and P is 15, and the directory
    // keys follow from F1 at 36. Each $ in a key's contents is one parameter to ask for. "\\sub"
    // starts at the drive's root, while "deeper" is taken from the current directory. No test
    // creates "missing", so F2 fails. The builder itself is returned, not its bytes, so a test can
    // add keys and compare the result with a saved file.
    return DataFileBuilder()
        .description(0, 36, "SUBDIRECTORY")
        .contents(0, 36, "\\sub")
        .description(0, 37, "MISSING")
        .contents(0, 37, "missing")
        .description(0, 38, "DEEPER")
        .contents(0, 38, "deeper")
        .description(0, 0, "WHERE AM I")
        .contents(0, 0, "where")
        .description(0, 3, "COPY TWO")
        .contents(0, 3, "copy $ $")
        .description(0, 4, "GREETING")
        .contents(0, 4, "echo hello $")
        .description(0, 15, "NO NEWLINE")
        .contents(0, 15, "printf no-newline")
        .description(1, 36, "PAGE 1 F1")
        .description(1, 0, "PAGE 1 A");
}

// This must agree with page 0 of sample(): a key changed there needs its label changed here, or
// nearly every test stops at its first screen. The two page 1 keys are absent because the program
// starts on page 0.
const std::string kMainScreen = with_keys(empty_main_screen(), {{"F1", "SUBDIRECTORY"},
                                                                {"F2", "MISSING"},
                                                                {"F3", "DEEPER"},
                                                                {"A", "WHERE AM I"},
                                                                {"D", "COPY TWO"},
                                                                {"E", "GREETING"},
                                                                {"P", "NO NEWLINE"}});

// Each test gets fresh temporary directories, and all the sessions started within it share them,
// so a second start() loads what the first session saved. The usual course is to write the data
// file, start with START_SHOWING, type and compare screens, leave with Esc or Tab, call
// expect_ended, and only then read the files back.
class OperationsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recorder stands for the command interpreter: it notes its
        // arguments, one bracketed word each, and the directory it runs in.
        write_command_recorder(tools_.file("recorder"), tools_.file("log"), "[]", "\n");
    }

    // Starts the program on drive C and waits for the screen it first shows;
    // COMSPEC is the recorder unless the options name another one.
    std::unique_ptr<TmuxSession> start(TmuxOptions options = {}) {
        // The options are taken by value, so these additions stay out of the caller's object and a
        // test can pass the same options to a later session.
        options.env.push_back({"HOPSCOTTER_DRIVE_C", drive_.path()});
        options.env.push_back({"HOME", drive_.path()});
        bool comspec = false;
        // Only the name counts: a COMSPEC that the test sets to an empty text is still a choice,
        // and the recorder is not put in its place.
        for (const auto& [name, value] : options.env) comspec = comspec || name == "COMSPEC";
        if (!comspec) options.env.push_back({"COMSPEC", tools_.file("recorder")});
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        // An EXPECT, because an ASSERT returns without a value and does not compile in a function
        // that returns one. The caller's wait for the first screen is what stops the test.
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }

    // What the recorder noted since the last call.
    std::string recorded() {
        // The log is read and then removed, so each call gives just the commands run since the one
        // before. Tests also rely on a log that is not there reading as an empty text, which is
        // how they check that nothing ran.
        const std::string text = read_file(tools_.file("log"));
        std::remove(tools_.file("log").c_str());
        return text;
    }

    // A known screen before a key whose outcome looks like the screen before
    // it: ? shows the release text. (Not ;, which tmux's send-keys takes for
    // its own command separator when it ends the text.)
    static void settle(TmuxSession& session) {
        // A wait for a screen that is already showing succeeds at once, whether or not the key did
        // anything. With the release text in between, the awaited screen has to be drawn anew.
        session.type("?");
        // The result is not checked here; the caller's next comparison decides the test.
        session.wait_for_text("RELEASE NUMBER: 2.4A", 5000);
    }

    // Call this after the key that makes the program leave. Besides the exit status it checks that
    // the terminal was given back: normal screen, visible cursor, and the modes it had before the
    // start. A failed ASSERT leaves only this helper, so the calling test goes on.
    static void expect_ended(TmuxSession& session, int status) {
        ASSERT_TRUE(session.wait_exit()) << session.screen();
        EXPECT_EQ(session.exit_status(), status);
        EXPECT_FALSE(session.alternate_screen());
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_EQ(session.modes_after(), session.modes_before());
    }

    // The root of drive C, where hopper.dat is looked for; it is also HOME for the program.
    TempDir drive_;
    // Holds the recorder and its log, apart from the drive whose files the tests compare.
    TempDir tools_;
};

// A macro and not a function, because it declares the session variable in the test's own scope and
// its ASSERTs have to end the test itself. When the first screen does not come in time, the first
// ASSERT tells a program that never drew its screen from one that drew a different screen, and the
// second prints the difference.
#define START_SHOWING(session, first_screen, ...)               \
    auto session = start(__VA_ARGS__);                          \
    if (!session->shows_screen(first_screen, 20000)) {          \
        ASSERT_THAT(session->screen(), HasSubstr("HOPSCOTTER")) \
            << "the program shows no main screen";              \
        ASSERT_EQ(session->screen(), first_screen);             \
    }

// ---------------------------------------------------------------------------
// Operation keys

TEST_F(OperationsEndToEnd, ParametersAreAskedForAndTheLineGoesToTheInterpreterInTheDriveRoot) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_SHOWING(session, kMainScreen);

    // Key D holds "copy $ $", so two parameters are asked for in turn. The answers a.txt and b.txt
    // give the line "copy a.txt b.txt".
    session->type("d");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("D) PARAMETER #1? ", "", 50)), 5000));
    session->type("a.txt");
    EXPECT_TRUE(session->shows_screen(
        with_row1(kMainScreen, field("D) PARAMETER #1? ", "a.txt", 50)), 5000));
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("D) PARAMETER #2? ", "", 50)), 5000));
    session->type("b.txt");
    session->press("Enter");

    // The command's screen is the terminal's own, cleared: the prompt right
    // where the (silent) command left the cursor, in the top-left corner.
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    // The program leaves its alternate screen while a command runs, so the command's output lands
    // on the terminal's normal screen and in its scroll-back.
    EXPECT_FALSE(session->alternate_screen());
    std::vector<std::string> rows = session->rows();
    EXPECT_EQ(rows[0], kReturnPrompt);
    EXPECT_EQ(rows[1], "");
    // The brackets show the argument boundaries: the interpreter gets exactly two arguments, and
    // the whole command line is one of them. The path goes through real_path because the temporary
    // directory's name may contain links, while the recorder notes where it really runs.
    EXPECT_EQ(recorded(), "[-c][copy a.txt b.txt]\n" + real_path(drive_.path()) + "\n");

    session->type("q");  // any key returns, and is not dispatched
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));
    EXPECT_TRUE(session->alternate_screen());

    // Esc at the second prompt: nothing runs and the screen stays.
    session->type("d");
    session->type("x");
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("D) PARAMETER #2? ", "", 50)), 5000));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "COMMAND CANCELED"), 5000));
    // This holds only because the earlier recorded() call emptied the log; the first parameter,
    // already entered, is dropped with the rest.
    EXPECT_EQ(recorded(), "");

    // The same key has two effects: at a prompt Esc cancels the entry, on the main screen it ends
    // the program.
    session->press("Escape");
    expect_ended(*session, 0);
}

TEST_F(OperationsEndToEnd, ARealShellsOutputShowsOnTheNormalScreenBeforeThePrompt) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    TmuxOptions options;
    options.env.push_back({"COMSPEC", ""});  // /bin/sh
    START_SHOWING(session, kMainScreen, options);

    session->type("e");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("E) PARAMETER #1? ", "", 50)), 5000));
    // The key's "echo hello $" becomes "echo hello big $world". The search for parameters goes on
    // into the typed text, finds another $, and asks for parameter #2.
    session->type("big $world");  // the typed $ is the next parameter
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("E) PARAMETER #2? ", "", 50)), 5000));
    // The blank at the end is needed, since only the $ itself is replaced: "big $world" turns into
    // "big wide world", and without the blank it would be "big wideworld".
    session->type("wide ");
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    std::vector<std::string> rows = session->rows();
    EXPECT_EQ(rows[0], "hello big wide world");
    EXPECT_EQ(rows[1], kReturnPrompt);
    session->type(" ");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    // Output without a line end: the prompt follows it on the same row, on
    // a screen cleared again; what the first command left is now in the
    // scroll-back.
    session->type("p");
    ASSERT_TRUE(session->wait_for_text(std::string("no-newline") + kReturnPrompt))
        << session->screen();
    rows = session->rows();
    EXPECT_EQ(rows[0], std::string("no-newline") + kReturnPrompt);
    EXPECT_EQ(rows[1], "");
    const std::vector<std::string> history = session->history();
    // Guards the index below, which reads the second line from the end. The first command left two
    // lines, its output and the return prompt, and they are expected in that order.
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[history.size() - 2], "hello big wide world");
    EXPECT_EQ(history.back(), kReturnPrompt);
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    session->press("Escape");
    expect_ended(*session, 0);
}

// ---------------------------------------------------------------------------
// Directory keys, the mode report, auto mode and Ins

TEST_F(OperationsEndToEnd, DirectoryKeysChangeWhereCommandsRun) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    // Only sub and sub/deeper are made. The directory that F2 names stays absent, which the failed
    // changes further down depend on.
    mkdir(drive_.file("sub").c_str(), 0755);
    mkdir(drive_.file("sub/deeper").c_str(), 0755);
    const std::string root = real_path(drive_.path());
    START_SHOWING(session, kMainScreen);

    session->press("F1");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub"), 5000));
    session->type("a");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(recorded(), "[-c][where]\n" + root + "/sub\n");
    // A is itself a key with a command, so if the key that answers the prompt were dispatched as
    // well, the command would run again and the main screen would not come back.
    session->type("a");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    // A missing directory leaves the current one; a relative path goes on
    // from it.
    session->press("F2");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub"), 5000));
    session->press("F3");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub\\deeper"), 5000));
    // The report that Space gives is the very row that F3 has just shown, so without this step the
    // wait below would succeed before Space was handled.
    settle(*session);
    session->type(" ");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub\\deeper"), 5000));

    // Auto mode: a successful change runs the auto option key at once.
    session->press("F10");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "AUTO OPTION KEY?"), 5000));
    session->type("a");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "AUTO OPTION IS A"), 5000));
    // F1's path starts at the root, so it leads from \sub\deeper back to \sub. The auto option key
    // must run after the change, not before it: the recorder has to note /sub and not /sub/deeper.
    session->press("F1");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(recorded(), "[-c][where]\n" + root + "/sub\n");
    session->type("z");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));
    // Auto mode is still on here, so the empty log below shows that the failed change is what
    // keeps key A from running.
    session->press("F2");  // a failed change runs nothing
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub"), 5000));
    EXPECT_EQ(recorded(), "");
    settle(*session);
    session->type(" ");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY C:\\sub"), 5000));
    // With auto mode on, F10 turns it off at once and asks for no key, unlike the first press.
    session->press("F10");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "AUTO MODE IS OFF"), 5000));

    // Esc makes the drive's root current on the way out.
    session->press("Escape");
    expect_ended(*session, 0);
}

TEST_F(OperationsEndToEnd, InsSelectsASecondDriveAndTabWritesTheFileThere) {
    TempDir drive_d;
    const std::string bytes = sample().bytes();
    // Only drive C gets a data file. The one found on drive D at the end can only come from Tab.
    write_file(drive_.file("hopper.dat"), bytes);
    TmuxOptions options;
    options.env.push_back({"HOPSCOTTER_DRIVE_D", drive_d.path()});
    START_SHOWING(session, kMainScreen, options);

    session->press("IC");  // Ins
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "ENTER NEW DRIVE>"), 5000));
    // A character that is no letter is refused and also closes the prompt, which is why Ins is
    // pressed again before the d.
    session->type("4");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "INVALID KEYPRESS"), 5000));
    session->press("IC");
    session->type("d");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY D:\\"), 5000));
    session->type("a");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(recorded(), "[-c][where]\n" + real_path(drive_d.path()) + "\n");
    session->type("a");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    // A letter without a drive changes nothing.
    session->press("IC");
    // No directory is set up for a drive Q, so the report still names drive D. The main screen was
    // back without a message before this, so the row seen here is a new one.
    session->type("q");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY D:\\"), 5000));

    // Tab saves to the drive that is current, not to the one the keys were loaded from. Loading
    // and saving without a change must give the same bytes, so the new file on D is compared with
    // the original text.
    session->press("Tab");
    expect_ended(*session, 0);
    EXPECT_EQ(read_file(drive_d.file("hopper.dat")), bytes);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), bytes);
}

// ---------------------------------------------------------------------------
// Programming keys and the lock

TEST_F(OperationsEndToEnd, AProgrammedKeyIsShownSavedWithTabAndThereAtTheNextStart) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_SHOWING(session, kMainScreen);

    session->type("]");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "REPROGRAM WHICH?"), 5000));
    session->type("b");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("KEY DESCRIPTION? ", "", 20)), 5000));
    session->type("LIST FILES");
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("CONTENTS OF KEY? ", "", 50)), 5000));
    // While a key is being programmed the $ is plain text: it is stored as typed, and a parameter
    // is asked for only when the key runs.
    session->type("ls -l $");
    EXPECT_TRUE(session->shows_screen(
        with_row1(kMainScreen, field("CONTENTS OF KEY? ", "ls -l $", 50)), 5000));
    session->press("Enter");
    const std::string programmed =
        with_keys(with_row1(kMainScreen, "CONTENTS OF KEY UPGRADED"), {{"B", "LIST FILES"}});
    EXPECT_TRUE(session->shows_screen(programmed, 5000));

    // A directory key on the directory pane's own page.
    session->press("Up");
    // The directory pane is on page 1 now, so F2 here is key 37 of page 1. F2 of page 0 keeps its
    // label MISSING, which the comparison after Down confirms.
    session->type("]");
    session->press("F2");
    session->type("SRC");
    session->press("Enter");
    session->type("\\src");
    session->press("Enter");
    session->press("Down");
    const std::string both = with_rows(programmed, {{1, row1("DIRECTORY KEYS   1-  9")}});
    EXPECT_TRUE(session->shows_screen(both, 5000));

    session->press("Tab");
    expect_ended(*session, 0);
    // The whole file is compared, so this also checks that programming two keys left the other
    // keys and the rest of the file alone.
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample()
                                                        .description(0, 1, "LIST FILES")
                                                        .contents(0, 1, "ls -l $")
                                                        .description(1, 37, "SRC")
                                                        .contents(1, 37, "\\src")
                                                        .bytes());

    // The labels are the same as before the save, but row 1 holds the title again, because the
    // message about the upgraded key belonged to the first session.
    START_SHOWING(again, with_row1(programmed, kTitle));
    again->type("[");
    again->type("b");
    const std::string shown = with_row1(programmed, "CONTENTS OF KEY: ls -l $");
    EXPECT_TRUE(again->shows_screen(shown, 5000));
    again->press("Up");
    again->type("[");
    again->press("F2");
    // Only the directory pane has turned to page 1. F3 is blank because DEEPER exists on page 0
    // alone, while the operation keys, the new B among them, still show page 0.
    EXPECT_TRUE(again->shows_screen(with_keys(with_row1(shown, "CONTENTS OF KEY: \\src", "1 < 0"),
                                              {{"F1", "PAGE 1 F1"}, {"F2", "SRC"}, {"F3", ""}}),
                                    5000));
    again->press("Escape");
    expect_ended(*again, 0);
}

TEST_F(OperationsEndToEnd, ALockSurvivesTabAndTheCodewordIsNeverInTheClear) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    const std::string codeword = "swordfish";
    START_SHOWING(session, kMainScreen);

    session->type("-");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen, field("SELECT CODEWORD> ", "", 12)), 5000));
    // The entry shows one asterisk for each character typed: the nine letters of the codeword give
    // nine.
    session->type(codeword);
    EXPECT_TRUE(session->shows_screen(
        with_row1(kMainScreen, field("SELECT CODEWORD> ", "*********", 12)), 5000));
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "INTERFACE LOCKED"), 5000));
    session->type("]");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "AUTHORITY DENIED"), 5000));
    session->press("Tab");
    expect_ended(*session, 0);
    EXPECT_THAT(session->screen(), Not(HasSubstr(codeword)));

    const std::string file = read_file(drive_.file("hopper.dat"));
    // The codeword is stored as a crypt hash, and $y$ is the prefix of the yescrypt method. The
    // hash differs from run to run with its salt, so the test looks only at how the line begins.
    EXPECT_THAT(file.substr(0, 80), StartsWith("1\t$y$"));
    EXPECT_THAT(file, Not(HasSubstr(codeword)));
    // Only line 1 changed.
    const std::string rest = sample().bytes();
    EXPECT_EQ(file.substr(file.find("\r\n")), rest.substr(rest.find("\r\n")));

    START_SHOWING(again, kMainScreen);
    for (const char* key : {"]", "="}) {
        again->type(key);
        EXPECT_TRUE(again->shows_screen(with_row1(kMainScreen, "AUTHORITY DENIED"), 5000));
        // Both keys give the same AUTHORITY DENIED, so the second one would pass on the first
        // one's message if the row were not replaced in between.
        settle(*again);
    }
    again->type("-");
    EXPECT_TRUE(
        again->shows_screen(with_row1(kMainScreen, field("RETYPE CODEWORD> ", "", 12)), 5000));
    // One letter short of the codeword, to show that a matching beginning is not enough.
    again->type("swordfis");
    again->press("Enter");
    EXPECT_TRUE(again->shows_screen(with_row1(kMainScreen, "CODEWORD MISTAKE"), 5000));
    again->type("-");
    again->type(codeword);
    again->press("Enter");
    EXPECT_TRUE(again->shows_screen(with_row1(kMainScreen, "INTERFACE FREED!"), 5000));
    again->type("]");
    EXPECT_TRUE(again->shows_screen(with_row1(kMainScreen, "REPROGRAM WHICH?"), 5000));
    again->press("Escape");  // not a programmable key: nothing more is asked
    EXPECT_TRUE(again->shows_screen(with_row1(kMainScreen, "INVALID KEYPRESS"), 5000));

    // Esc keeps the lock the file had.
    again->press("Escape");
    expect_ended(*again, 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), file);
}

TEST_F(OperationsEndToEnd, AnEmptyCodewordStandsForTheDefaultCodewordSetting) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    TmuxOptions options;
    options.env.push_back({"HOPSCOTTER_DEFAULT_CODEWORD", "opensesame"});
    START_SHOWING(session, kMainScreen, options);
    session->type("-");
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "INTERFACE LOCKED"), 5000));
    session->press("Tab");
    expect_ended(*session, 0);
    const std::string file = read_file(drive_.file("hopper.dat"));
    EXPECT_THAT(file.substr(0, 80), StartsWith("1\t$y$"));
    EXPECT_THAT(file, Not(HasSubstr("opensesame")));

    // Another default does not free it; the same default does, typed or not.
    TmuxOptions other;
    other.env.push_back({"HOPSCOTTER_DEFAULT_CODEWORD", "otherword"});
    // The lock was saved by the session before with Tab. This session frees it but leaves with
    // Esc, so the file stays locked for the third session.
    START_SHOWING(wrong, kMainScreen, other);
    wrong->type("-");
    wrong->press("Enter");
    EXPECT_TRUE(wrong->shows_screen(with_row1(kMainScreen, "CODEWORD MISTAKE"), 5000));
    wrong->type("-");
    // What was stored is the codeword itself in hashed form, not a note that the default was used,
    // so typing it in full frees the lock even under another default.
    wrong->type("opensesame");
    wrong->press("Enter");
    EXPECT_TRUE(wrong->shows_screen(with_row1(kMainScreen, "INTERFACE FREED!"), 5000));
    wrong->press("Escape");
    expect_ended(*wrong, 0);

    // The same options as for the first session, so the empty entry stands for the codeword that
    // made the lock.
    START_SHOWING(right, kMainScreen, options);
    right->type("-");
    right->press("Enter");
    EXPECT_TRUE(right->shows_screen(with_row1(kMainScreen, "INTERFACE FREED!"), 5000));
    right->press("Escape");
    expect_ended(*right, 0);
}

// ---------------------------------------------------------------------------
// Switching data files, colours and help

TEST_F(OperationsEndToEnd, SwitchingToAnotherDataFileAndBack) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    write_file(drive_.file("hopper.bak"), DataFileBuilder()
                                              .description(0, 36, "BACKUP F1")
                                              .description(0, 0, "BACKUP A")
                                              .colours("7\t0\t0\t7")
                                              .bytes());
    const std::string backup_screen =
        with_keys(empty_main_screen(), {{"F1", "BACKUP F1"}, {"A", "BACKUP A"}});
    START_SHOWING(session, kMainScreen);

    // Pages and pane moved first, to see the switch put them back.
    session->press("Up");
    session->press("Right");
    session->press("Up");
    session->type("'");
    ASSERT_TRUE(session->wait_for_text("STORE THIS FILE?"));
    EXPECT_EQ(session->rows()[0], row1("STORE THIS FILE?", "1 > 1"));
    session->type("n");
    ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE?"));
    // The entry is three characters wide and takes only the ending of the file's name: BAK leads
    // to hopper.bak, although it is typed in capitals.
    session->type("BAK");
    ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE? BAK"));
    EXPECT_EQ(session->rows()[0], row1(field("LOAD WHICH FILE? ", "BAK", 3), "1 > 1"));
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(backup_screen, 5000));

    // Back to hopper.dat with an empty entry, storing the backup on the way.
    session->type("]");
    session->type("c");
    session->type("EDITED");
    session->press("Enter");
    // The second Enter answers the question for the contents with nothing, so key C gets a
    // description and no contents, as in the file expected below.
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text("CONTENTS OF KEY UPGRADED"));
    session->type("'");
    // The y stores the file that is loaded now, hopper.bak, before the question about the next
    // one. The n earlier went to that question without storing.
    session->type("y");
    ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE?"));
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));
    EXPECT_EQ(read_file(drive_.file("hopper.bak")), DataFileBuilder()
                                                        .description(0, 36, "BACKUP F1")
                                                        .description(0, 0, "BACKUP A")
                                                        .description(0, 2, "EDITED")
                                                        .bytes());

    // Y, then Esc: stored, redrawn, nothing loaded.
    session->type("'");
    session->type("Y");
    ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE?"));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "COMMAND CANCELED"), 5000));
    session->press("Escape");
    expect_ended(*session, 0);
    // The Y stored this file again with nothing changed, so it must still equal the sample.
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
}

TEST_F(OperationsEndToEnd, ColourStepsShowOnTheTerminalAndTabWritesTheColourLine) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_SHOWING(session, kMainScreen);
    // A run is the background digit, the foreground digit and, after the x, the number of columns:
    // 70x78 is background 7 and foreground 0 over 78 columns. The digits are hexadecimal, so
    // colour 14 shows as E.
    const std::string header_bar = "70x78";  // rows 3, 8 and 22, up to the bar's end
    std::vector<std::string> colours = colour_runs(session->screen_with_colours());
    ASSERT_EQ(colours.size(), 25u);
    // The list counts from 0, so screen rows 3, 8 and 22 are the entries 2, 7 and 21.
    for (int row : {2, 7, 21}) EXPECT_EQ(colours[static_cast<size_t>(row)], header_bar) << row;
    EXPECT_EQ(colours[3], "07x56");  // a pane row, up to F7

    const std::string header_prompt =
        "CHANGING HEADER COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND";
    const std::string stepping =
        "PRESS ANY KEY EXCEPT COMMA AND PERIOD FOR NEXT STEP IN THIS PROCESS";
    session->type("/");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, header_prompt), 5000));
    // The background goes round after 7, so two commas lead from 7 over 0 to 1. With the fourteen
    // periods that follow, the header ends at 1Ex78.
    session->type(",,");                  // 7, 0, 1
    session->type(std::string(14, '.'));  // 0 to 14
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, stepping), 5000));
    // The message is the same after each step and the screen comparison looks at text only, so it
    // can succeed while steps are still being drawn. The colours are read once the screen has come
    // to rest.
    session->wait_stable();
    colours = colour_runs(session->screen_with_colours());
    for (int row : {2, 7, 21}) EXPECT_EQ(colours[static_cast<size_t>(row)], "1Ex78") << row;
    EXPECT_EQ(colours[3], "07x56");

    session->type("x");
    EXPECT_TRUE(
        session->shows_screen(with_row1(kMainScreen,
                                        "CHANGING OPTION COLORS: COMMA FOR BACKGROUND, PERIOD FOR "
                                        "FOREGROUND"),
                              5000));
    session->type(",");  // option background 0 to 1
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, stepping), 5000));
    session->wait_stable();
    colours = colour_runs(session->screen_with_colours());
    for (int row : {2, 7, 21}) EXPECT_EQ(colours[static_cast<size_t>(row)], "1Ex78") << row;
    EXPECT_EQ(colours[3], "17x56");
    // Row 1 follows the option colours, not the header colours.
    EXPECT_EQ(colours[0].substr(0, 3), "17x");

    session->press("Tab");  // ends the phase: no other effect
    EXPECT_TRUE(session->shows_screen(
        with_row1(kMainScreen,
                  "INTERFACE HEADER AND OPTION COLOR-CHANGING SEQUENCE IS NOW "
                  "COMPLETE"),
        5000));
    session->press("Tab");
    expect_ended(*session, 0);
    const std::string file = read_file(drive_.file("hopper.dat"));
    // The colour line is the last one and has no line end after it. It holds decimal numbers:
    // header background 1 and foreground 14, then option background 1 and foreground 7, the same
    // values the screen shows as 1E and 17.
    EXPECT_EQ(file.substr(file.rfind("\r\n") + 2), "1\t14\t1\t7");

    START_SHOWING(again, kMainScreen);
    // START_SHOWING compares the text alone, so the screen must come to rest before its colours
    // are read.
    ASSERT_TRUE(again->wait_stable());
    colours = colour_runs(again->screen_with_colours());
    for (int row : {2, 7, 21}) EXPECT_EQ(colours[static_cast<size_t>(row)], "1Ex78") << row;
    EXPECT_EQ(colours[3], "17x56");
    again->press("Escape");
    expect_ended(*again, 0);
}

TEST_F(OperationsEndToEnd, TheHelpPagesTurnOneKeyAtATimeAndTheMainScreenComesBack) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_SHOWING(session, kMainScreen);

    // The help window covers rows 3-22; rows 1, 2 and the legend stay.
    session->type("+");
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(session->shows_screen(help_screen(page), 5000));
        session->type(page == 3 ? "\033" : "x");  // Esc is one more key here
        if (page == 3) session->wait_stable();
    }
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    // An extended key is two characters: at page 4 an arrow turns two pages.
    session->type("+");
    // Three keys sent at once turn three pages, from 1 to 4.
    session->type("xxx");
    ASSERT_TRUE(session->shows_screen(help_screen(4), 5000));
    // Page 4 leaves room to see both turns: 4 and 2 give 6, the last page, so one more key closes
    // the help.
    session->press("Down");
    ASSERT_TRUE(session->shows_screen(help_screen(6), 5000));
    session->type("x");
    EXPECT_TRUE(session->shows_screen(kMainScreen, 5000));

    session->press("Escape");
    expect_ended(*session, 0);
}

}  // namespace
}  // namespace hs::test
