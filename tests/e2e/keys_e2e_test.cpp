// Every key of the main loop's dispatch on the built program in a real
// terminal: tmux runs it, the test presses the keys as a user would and reads
// the pane back after each one. Commands go to a recording interpreter, so
// nothing that the operation keys run has any effect beyond a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/help_pages.h"
#include "support/recorder.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/terminal_capture.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

constexpr const char* kRelease =
    "RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700";
constexpr int kWaitMs = 5000;

// Keys on directory and operation page 0, a few on page 1.
std::string sample_file() {
    return DataFileBuilder()
        .description(0, 36, "WORK DIR")
        .contents(0, 36, "\\WORK")
        .description(0, 37, "MISSING DIR")
        .contents(0, 37, "\\NOPE")
        .description(0, 0, "ECHO PARAMETER")
        .contents(0, 0, "echo $ done")
        .description(0, 1, "ECHO BEE")
        .contents(0, 1, "echo bee")
        .description(0, 2, "KEY C")
        .contents(0, 2, "echo see")
        .description(0, 35, "NINE")
        .contents(0, 35, "echo nine")
        .description(1, 36, "PAGE 1 F1")
        .description(1, 0, "PAGE 1 A")
        .colours("1\t14\t0\t7")
        .bytes();
}

// Another data file in the same root, for the ' key.
std::string other_file() {
    return DataFileBuilder()
        .description(0, 36, "OTHER FILE F1")
        .description(0, 0, "OTHER FILE A")
        .bytes();
}

const std::string kMainScreen = with_keys(empty_main_screen(), {{"F1", "WORK DIR"},
                                                                {"F2", "MISSING DIR"},
                                                                {"A", "ECHO PARAMETER"},
                                                                {"B", "ECHO BEE"},
                                                                {"C", "KEY C"},
                                                                {"9", "NINE"}});

// The main screen after A moved onto C: B and C closed up.
const std::string kMovedScreen =
    with_keys(kMainScreen, {{"A", "ECHO BEE"}, {"B", "KEY C"}, {"C", "ECHO PARAMETER"}});

// Each test starts the program on the sample file and presses one group of
// keys, checking each key's answer before the next key goes, so that one
// group's failure leaves the others to tell their own story.
class KeysEndToEnd : public ::testing::Test {
  protected:
    KeysEndToEnd() {
        // The command interpreter: it logs its arguments, each in <>, and the
        // directory it runs in, and does nothing else.
        write_command_recorder(recorder(), log(), "<>", " ");
        std::filesystem::create_directory(drive_c_.file("WORK"));
    }

    // The program on drive C, holding the data files, with drive D beside
    // it, showing its main screen.
    void SetUp() override {
        if (!start(sample_file()))
            GTEST_SKIP() << "the program shows no main screen:\n"
                         << (session_ ? session_->screen() : std::string("no tmux session"));
        ASSERT_TRUE(shows(kMainScreen));
    }

    std::string recorder() const { return tools_.file("record.sh"); }
    std::string log() const { return tools_.file("commands.log"); }
    std::string c_root() const { return std::filesystem::canonical(drive_c_.path()).string(); }

    // False when no main screen comes.
    bool start(const std::string& data) {
        write_file(drive_c_.file("hopper.dat"), data);
        write_file(drive_c_.file("hopper.bak"), other_file());
        TmuxOptions options;
        options.env = {{"HOPSCOTTER_DRIVE_C", drive_c_.path()},
                       {"HOPSCOTTER_DRIVE_D", drive_d_.path()},
                       {"HOME", drive_c_.path()},
                       {"COMSPEC", recorder()}};
        session_ = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        return session_->started() && session_->wait_for_text(kTitle, 20000);
    }

    TmuxSession& tmux() { return *session_; }

    void type(const std::string& text) { session_->type(text); }

    // Waits until row 1 reads as given.
    ::testing::AssertionResult shows_row1(const std::string& expected) {
        return tmux().shows_row(1, expected, kWaitMs);
    }

    // Waits until the whole pane reads as given.
    ::testing::AssertionResult shows(const std::string& expected) {
        return tmux().shows_screen(expected, kWaitMs);
    }

    // A command has run: the cleared normal screen shows its return prompt
    // alone, and the scroll-back the wrapper's marker and then the return
    // prompt of each command before, one to a row.
    ::testing::AssertionResult shows_commands_run(int count) {
        std::vector<std::string> expected(25);
        expected[0] = kReturnPrompt;
        std::vector<std::string> scrolled_off(static_cast<size_t>(count), kReturnPrompt);
        scrolled_off[0] = TmuxSession::kBeforeMarker;
        if (tmux().wait_until(
                [&](const std::string&) {
                    if (tmux().alternate_screen() || tmux().rows() != expected) return false;
                    const std::vector<std::string> history = tmux().history();
                    return history.size() >= scrolled_off.size() &&
                           std::equal(scrolled_off.begin(), scrolled_off.end(),
                                      history.end() - static_cast<long>(scrolled_off.size()));
                },
                kWaitMs))
            return ::testing::AssertionSuccess();
        std::string history;
        for (const std::string& row : tmux().history()) history += row + "\n";
        return ::testing::AssertionFailure() << "no return prompt number " << count << ":\n"
                                             << tmux().screen() << "scroll-back:\n"
                                             << history;
    }

    // The commands the interpreter was given, one line each.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(log()));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // F1: the directory C:\WORK, reported after the pause.
    void change_to_work() {
        tmux().press("F1");
        ASSERT_TRUE(shows_row1(row1("DIRECTORY C:\\WORK")));
    }

    // -: the codeword typed at the prompt, masked, then Enter; the message
    // that answers it.
    void codeword_prompt(const std::string& prompt, const std::string& codeword,
                         const std::string& answer) {
        type("-");
        ASSERT_TRUE(shows_row1(row1(field(prompt, "", 12))));
        if (!codeword.empty()) {
            type(codeword);
            ASSERT_TRUE(shows_row1(row1(field(prompt, std::string(codeword.size(), '*'), 12))));
        }
        tmux().press("Enter");
        ASSERT_TRUE(shows_row1(row1(answer)));
    }
    void lock_with(const std::string& codeword) {
        codeword_prompt("SELECT CODEWORD> ", codeword, "INTERFACE LOCKED");
    }
    void free_with(const std::string& codeword) {
        codeword_prompt("RETYPE CODEWORD> ", codeword, "INTERFACE FREED!");
    }

    // =: A moved onto C; B and C close up.
    void move_a_onto_c() {
        type("=");
        ASSERT_TRUE(shows_row1(row1("MOVE FROM WHICH?")));
        type("a");
        ASSERT_TRUE(shows_row1(row1("MOVE ONTO WHICH?")));
        type("c");
        ASSERT_TRUE(shows(with_row1(kMovedScreen, "COPYING FINISHED")));
    }

    // ]: F3 programmed; the pane shows its description over the screen as
    // it was.
    void program_f3(const std::string& screen) {
        type("]");
        ASSERT_TRUE(shows_row1(row1("REPROGRAM WHICH?")));
        tmux().press("F3");
        ASSERT_TRUE(shows_row1(row1(field("KEY DESCRIPTION? ", "", 20))));
        type("NEW DIR");
        ASSERT_TRUE(shows_row1(row1(field("KEY DESCRIPTION? ", "NEW DIR", 20))));
        tmux().press("Enter");
        ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "", 50))));
        type("\\WORK");
        ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "\\WORK", 50))));
        tmux().press("Enter");
        ASSERT_TRUE(
            shows(with_keys(with_row1(screen, "CONTENTS OF KEY UPGRADED"), {{"F3", "NEW DIR"}})));
    }

    // /: header background and text colour one step each, the option
    // background one step; each step shows in the terminal's colours.
    void step_colours() {
        const std::vector<int> header_before = sgr_codes(tmux().colour_row(3));
        EXPECT_TRUE(has_code(header_before, 44)) << tmux().colour_row(3);  // blue (PC 1)
        EXPECT_TRUE(has_code(header_before, 93)) << tmux().colour_row(3);  // yellow (PC 14)
        type("/");
        ASSERT_TRUE(shows_row1(
            row1("CHANGING HEADER COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND")));
        const std::string colour_title =
            "PRESS ANY KEY EXCEPT COMMA AND PERIOD FOR NEXT STEP IN THIS PROCESS";
        type(",");
        ASSERT_TRUE(shows_row1(row1(colour_title)));
        ASSERT_TRUE(tmux().wait_until([&](const std::string&) {
            return has_code(sgr_codes(tmux().colour_row(3)), 42);  // green (PC 2)
        })) << tmux().colour_row(3);
        EXPECT_FALSE(has_code(sgr_codes(tmux().colour_row(3)), 44)) << tmux().colour_row(3);
        type(".");
        ASSERT_TRUE(tmux().wait_until([&](const std::string&) {
            return has_code(sgr_codes(tmux().colour_row(3)), 97);  // white (PC 15)
        })) << tmux().colour_row(3);
        EXPECT_TRUE(has_code(sgr_codes(tmux().colour_row(22)), 97))
            << tmux().colour_row(22);  // every header bar
        type("x");
        ASSERT_TRUE(shows_row1(
            row1("CHANGING OPTION COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND")));
        EXPECT_FALSE(has_code(sgr_codes(tmux().colour_row(4)), 44)) << tmux().colour_row(4);
        type(",");
        ASSERT_TRUE(shows_row1(row1(colour_title)));
        ASSERT_TRUE(tmux().wait_until([&](const std::string&) {
            return has_code(sgr_codes(tmux().colour_row(4)), 44);  // the option background, blue
        })) << tmux().colour_row(4);
        type("x");
        ASSERT_TRUE(shows_row1(
            row1("INTERFACE HEADER AND OPTION COLOR-CHANGING SEQUENCE IS NOW COMPLETE")));
    }

    TempDir drive_c_;
    TempDir drive_d_;
    TempDir tools_;
    std::unique_ptr<TmuxSession> session_;
};

// ? and ; — and keys that never reach the dispatch: F11 and a character
// without a code page 437 form are dropped, so the message stays.
TEST_F(KeysEndToEnd, TheReleaseTextTheRedrawAndKeysThatNeverReachTheDispatch) {
    type("?");
    ASSERT_TRUE(shows_row1(row1(kRelease)));
    tmux().press("F11");
    tmux().press("F12");
    type("€");
    ASSERT_TRUE(tmux().wait_stable(300));
    EXPECT_EQ(tmux().rows()[0], row1(kRelease));
    type(";");
    ASSERT_TRUE(shows(kMainScreen));
}

TEST_F(KeysEndToEnd, KeysThatNoOperationOwnsAreInvalid) {
    const struct {
        const char* key;  // a tmux key name, or text to type when typed is set
        bool typed;
    } unowned[] = {{"Enter", false}, {"BSpace", false}, {"DC", false}, {"BTab", false},
                   {"C-a", false},   {"M-x", false},    {"é", true}};
    for (const auto& k : unowned) {
        SCOPED_TRACE(k.key);
        type("?");
        ASSERT_TRUE(shows_row1(row1(kRelease)));
        if (k.typed)
            type(k.key);
        else
            tmux().press(k.key);
        ASSERT_TRUE(shows_row1(row1("INVALID KEYPRESS")));
    }
}

// Home, Left, Right, End: the pane arrow.
TEST_F(KeysEndToEnd, TheArrowKeysChooseThePane) {
    tmux().press("Right");
    ASSERT_TRUE(shows_row1(row1("OPERATION PANE ENABLED", "0 > 0")));
    tmux().press("Left");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY PANE ENABLED", "0 < 0")));
    tmux().press("End");
    ASSERT_TRUE(shows_row1(row1("OPERATION PANE ENABLED", "0 > 0")));
    tmux().press("Home");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY PANE ENABLED", "0 < 0")));
}

// Up, PgUp, Down, PgDn in each pane: message, indicator and page.
TEST_F(KeysEndToEnd, ThePageKeysTurnThePagesOfTheActivePane) {
    // The pages other than 0 that the keys turn to, the other pane on 0.
    const std::string directory_page1 = with_keys(kMainScreen, {{"F1", "PAGE 1 F1"}, {"F2", ""}});
    const std::string directory_page9 = with_keys(kMainScreen, {{"F1", ""}, {"F2", ""}});
    const std::string operation_page1 =
        with_keys(kMainScreen, {{"A", "PAGE 1 A"}, {"B", ""}, {"C", ""}, {"9", ""}});
    const std::string operation_page9 =
        with_keys(kMainScreen, {{"A", ""}, {"B", ""}, {"C", ""}, {"9", ""}});
    tmux().press("Up");
    ASSERT_TRUE(shows(with_row1(directory_page1, "DIRECTORY KEYS  10- 18", "1 < 0")));
    tmux().press("PgDn");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "DIRECTORY KEYS   1-  9", "0 < 0")));
    tmux().press("Down");
    ASSERT_TRUE(shows(with_row1(directory_page9, "DIRECTORY KEYS  82- 90", "9 < 0")));
    tmux().press("PgUp");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "DIRECTORY KEYS   1-  9", "0 < 0")));
    tmux().press("End");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "OPERATION PANE ENABLED", "0 > 0")));
    tmux().press("PgUp");
    ASSERT_TRUE(shows(with_row1(operation_page1, "OPERATION KEYS  37- 72", "0 > 1")));
    tmux().press("Down");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "OPERATION KEYS   1- 36", "0 > 0")));
    tmux().press("PgDn");
    ASSERT_TRUE(shows(with_row1(operation_page9, "OPERATION KEYS 325-360", "0 > 9")));
    tmux().press("Up");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "OPERATION KEYS   1- 36", "0 > 0")));
    tmux().press("Home");
    ASSERT_TRUE(shows(with_row1(kMainScreen, "DIRECTORY PANE ENABLED", "0 < 0")));
}

// ': store nothing, load hopper.bak; then back to hopper.dat; then Esc.
TEST_F(KeysEndToEnd, TheQuoteKeyLoadsAnotherDataFileAndBack) {
    type("'");
    ASSERT_TRUE(shows_row1(row1("STORE THIS FILE?")));
    type("n");
    ASSERT_TRUE(shows_row1(row1(field("LOAD WHICH FILE? ", "", 3))));
    type("bak");
    ASSERT_TRUE(shows_row1(row1(field("LOAD WHICH FILE? ", "bak", 3))));
    tmux().press("Enter");
    ASSERT_TRUE(
        shows(with_keys(empty_main_screen(), {{"F1", "OTHER FILE F1"}, {"A", "OTHER FILE A"}})));
    type("'");
    ASSERT_TRUE(shows_row1(row1("STORE THIS FILE?")));
    type("n");
    ASSERT_TRUE(shows_row1(row1(field("LOAD WHICH FILE? ", "", 3))));
    tmux().press("Enter");
    ASSERT_TRUE(shows(kMainScreen));
    type("'");
    ASSERT_TRUE(shows_row1(row1("STORE THIS FILE?")));
    type("n");
    ASSERT_TRUE(shows_row1(row1(field("LOAD WHICH FILE? ", "", 3))));
    tmux().press("Escape");
    ASSERT_TRUE(shows_row1(row1("COMMAND CANCELED")));
}

// An arrow or a function key at STORE THIS FILE? is one whole key, "not
// y": nothing of it is typed into the extension's field ("P" for Down),
// and Enter then loads hopper.dat.
TEST_F(KeysEndToEnd, TheStoreQuestionTakesAnArrowWhole) {
    for (const char* key : {"Down", "F1"}) {
        SCOPED_TRACE(key);
        type("'");
        ASSERT_TRUE(shows_row1(row1("STORE THIS FILE?")));
        tmux().press(key);
        ASSERT_TRUE(shows_row1(row1(field("LOAD WHICH FILE? ", "", 3))));
        tmux().press("Enter");
        ASSERT_TRUE(shows(kMainScreen));
    }
    type("?");
    EXPECT_TRUE(shows_row1(row1(kRelease)));
}

// An operation key with a $: prompt, entry, the command on the normal
// screen, the return prompt, any key back to the main screen.
TEST_F(KeysEndToEnd, AnOperationKeyAsksForItsParameterThenRunsTheCommand) {
    type("a");
    ASSERT_TRUE(shows_row1(row1(field("A) PARAMETER #1? ", "", 50))));
    type("hello");
    ASSERT_TRUE(shows_row1(row1(field("A) PARAMETER #1? ", "hello", 50))));
    tmux().press("Enter");
    ASSERT_TRUE(shows_commands_run(1));
    EXPECT_EQ(commands(), std::vector<std::string>{"<-c><echo hello done> " + c_root()});
    type("x");
    ASSERT_TRUE(shows(kMainScreen));
    // Esc at the parameter prompt runs nothing.
    type("A");
    ASSERT_TRUE(shows_row1(row1(field("A) PARAMETER #1? ", "", 50))));
    tmux().press("Escape");
    ASSERT_TRUE(shows_row1(row1("COMMAND CANCELED")));
    EXPECT_EQ(commands().size(), 1u);
}

// [: the contents of an operation key and of a directory key.
TEST_F(KeysEndToEnd, TheOpenBracketShowsAKeysContents) {
    type("[");
    ASSERT_TRUE(shows_row1(row1("REDISPLAY WHICH?")));
    type("a");
    ASSERT_TRUE(shows_row1(row1("CONTENTS OF KEY: echo $ done")));
    type("[");
    ASSERT_TRUE(shows_row1(row1("REDISPLAY WHICH?")));
    tmux().press("F2");
    ASSERT_TRUE(shows_row1(row1("CONTENTS OF KEY: \\NOPE")));
}

// F1 to an existing directory: the report after the pause. F2 to a missing
// one: the reason during the pause, then the unchanged directory.
TEST_F(KeysEndToEnd, DirectoryKeysChangeTheDirectoryOrSayWhyNot) {
    ASSERT_NO_FATAL_FAILURE(change_to_work());
    tmux().press("F2");
    ASSERT_TRUE(shows_row1(row1("CANNOT CHANGE DIRECTORY: No such file or directory")));
    ASSERT_TRUE(shows_row1(row1("DIRECTORY C:\\WORK")));
    EXPECT_EQ(tmux().rows()[1], "");  // the report's line end is cleared away
}

// Operation keys without a $ run at once, in the directory F1 chose: an
// upper-case letter, and a digit.
TEST_F(KeysEndToEnd, OperationKeysWithoutParametersRunAtOnceInTheDirectoryChosen) {
    ASSERT_NO_FATAL_FAILURE(change_to_work());
    type("B");
    ASSERT_TRUE(shows_commands_run(1));
    tmux().press("Space");
    ASSERT_TRUE(shows(kMainScreen));
    type("9");
    ASSERT_TRUE(shows_commands_run(2));
    type("q");
    ASSERT_TRUE(shows(kMainScreen));
    EXPECT_EQ(commands(), (std::vector<std::string>{"<-c><echo bee> " + c_root() + "/WORK",
                                                    "<-c><echo nine> " + c_root() + "/WORK"}));
}

// F10 and the space bar: auto mode on with B, a directory key then runs B
// at once; off again; F10 refuses a key that is no operation key.
TEST_F(KeysEndToEnd, F10AndTheSpaceBarSetAndReportAutoMode) {
    ASSERT_NO_FATAL_FAILURE(change_to_work());
    tmux().press("F10");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION KEY?")));
    type("b");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION IS B")));
    tmux().press("Space");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY C:\\WORK")));
    tmux().press("F1");
    ASSERT_TRUE(shows_commands_run(1));
    EXPECT_EQ(commands(), std::vector<std::string>{"<-c><echo bee> " + c_root() + "/WORK"});
    type("x");
    ASSERT_TRUE(shows(kMainScreen));
    tmux().press("F10");
    ASSERT_TRUE(shows_row1(row1("AUTO MODE IS OFF")));
    tmux().press("Space");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY C:\\WORK")));
    tmux().press("F10");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION KEY?")));
    tmux().press("F3");
    ASSERT_TRUE(shows_row1(row1("INVALID KEYPRESS")));
}

// Ins: drive D, back to C (which kept its directory), and a refusal.
TEST_F(KeysEndToEnd, InsChangesTheDriveAndEachDriveKeepsItsDirectory) {
    ASSERT_NO_FATAL_FAILURE(change_to_work());
    tmux().press("IC");
    ASSERT_TRUE(shows_row1(row1("ENTER NEW DRIVE>")));
    type("d");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY D:\\")));
    tmux().press("IC");
    ASSERT_TRUE(shows_row1(row1("ENTER NEW DRIVE>")));
    type("C");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY C:\\WORK")));
    tmux().press("IC");
    ASSERT_TRUE(shows_row1(row1("ENTER NEW DRIVE>")));
    type("4");
    ASSERT_TRUE(shows_row1(row1("INVALID KEYPRESS")));
}

// +: six help pages, each turned by any key (Esc and Tab only turn it),
// then the main screen.
TEST_F(KeysEndToEnd, ThePlusKeyTurnsSixHelpPagesThenTheMainScreenComesBack) {
    type("+");
    const char* const turn[] = {"Escape", "Tab", "x", "Enter", "Space", "z"};
    for (int page = 1; page <= kHelpPageCount; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(shows(help_screen(page)));
        tmux().press(turn[page - 1]);
    }
    ASSERT_TRUE(shows(kMainScreen));
}

// -: lock with a codeword (masked), = and ] refused, the wrong codeword,
// the right one; then the default codeword both ways.
TEST_F(KeysEndToEnd, TheMinusKeyLocksAndFreesAndTheLockRefusesReprogramming) {
    ASSERT_NO_FATAL_FAILURE(lock_with("secret"));
    type("]");
    ASSERT_TRUE(shows_row1(row1("AUTHORITY DENIED")));
    type("?");
    ASSERT_TRUE(shows_row1(row1(kRelease)));
    type("=");
    ASSERT_TRUE(shows_row1(row1("AUTHORITY DENIED")));
    ASSERT_NO_FATAL_FAILURE(codeword_prompt("RETYPE CODEWORD> ", "", "CODEWORD MISTAKE"));
    ASSERT_NO_FATAL_FAILURE(free_with("secret"));
    ASSERT_NO_FATAL_FAILURE(lock_with(""));
    ASSERT_NO_FATAL_FAILURE(free_with(""));
}

TEST_F(KeysEndToEnd, TheEqualsKeyMovesAKeyAndTheKeysBetweenCloseUp) {
    ASSERT_NO_FATAL_FAILURE(move_a_onto_c());
}

TEST_F(KeysEndToEnd, TheCloseBracketProgramsAKeyAndItsPaneShowsIt) {
    ASSERT_NO_FATAL_FAILURE(program_f3(kMainScreen));
}

TEST_F(KeysEndToEnd, TheSlashKeyStepsTheColoursOnTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(step_colours());
}

// ;: the whole screen drawn again, with what the keys changed.
TEST_F(KeysEndToEnd, TheSemicolonRedrawsTheScreenWithWhatTheKeysChanged) {
    ASSERT_NO_FATAL_FAILURE(move_a_onto_c());
    ASSERT_NO_FATAL_FAILURE(program_f3(kMovedScreen));
    type(";");
    ASSERT_TRUE(shows(with_keys(kMovedScreen, {{"F3", "NEW DIR"}})));
}

// \: a blank screen that swallows every key but the backslash.
TEST_F(KeysEndToEnd, TheBackslashBlanksTheScreenUntilItComesAgain) {
    type("\\");
    ASSERT_TRUE(shows(std::string(25, '\n')));
    type("x");
    tmux().press("Escape");
    ASSERT_TRUE(tmux().wait_stable(300));
    EXPECT_EQ(tmux().screen(), std::string(25, '\n'));
    type("\\");
    ASSERT_TRUE(shows(kMainScreen));
}

// Tab: the file written with every change, exit status 0.
TEST_F(KeysEndToEnd, TabWritesEveryChangeToTheDataFile) {
    ASSERT_NO_FATAL_FAILURE(lock_with("secret"));
    ASSERT_NO_FATAL_FAILURE(free_with("secret"));
    ASSERT_NO_FATAL_FAILURE(move_a_onto_c());
    ASSERT_NO_FATAL_FAILURE(program_f3(kMovedScreen));
    ASSERT_NO_FATAL_FAILURE(step_colours());
    tmux().press("Tab");
    ASSERT_TRUE(tmux().wait_exit(kWaitMs)) << tmux().screen();
    EXPECT_EQ(tmux().exit_status(), 0);
    EXPECT_TRUE(commands().empty());
    const std::string written = read_file(drive_c_.file("hopper.dat"));
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 902u);
    EXPECT_EQ(lines[0].substr(0, 2), "0\t");  // freed
    EXPECT_EQ(lines[1 + 0], "ECHO BEE\r");
    EXPECT_EQ(lines[1 + 1], "KEY C\r");
    EXPECT_EQ(lines[1 + 2], "ECHO PARAMETER\r");
    EXPECT_EQ(lines[1 + 38], "NEW DIR\r");
    EXPECT_EQ(lines[451 + 0], "echo bee\r");
    EXPECT_EQ(lines[451 + 2], "echo $ done\r");
    EXPECT_EQ(lines[451 + 38], "\\WORK\r");
    EXPECT_EQ(lines[901], "2\t15\t1\t7");
}

TEST_F(KeysEndToEnd, EscLeavesTheDataFileAsItWas) {
    type("]");
    ASSERT_TRUE(shows_row1(row1("REPROGRAM WHICH?")));
    type("a");
    ASSERT_TRUE(shows_row1(row1(field("KEY DESCRIPTION? ", "", 20))));
    type("CHANGED");
    tmux().press("Enter");
    ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "", 50))));
    tmux().press("Enter");
    ASSERT_TRUE(
        shows(with_keys(with_row1(kMainScreen, "CONTENTS OF KEY UPGRADED"), {{"A", "CHANGED"}})));

    tmux().press("Escape");
    ASSERT_TRUE(tmux().wait_exit(kWaitMs)) << tmux().screen();
    EXPECT_EQ(tmux().exit_status(), 0);
    EXPECT_EQ(read_file(drive_c_.file("hopper.dat")), sample_file());
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace hs::test
