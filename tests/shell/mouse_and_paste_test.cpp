// The mouse and pasted text, as the program meets them: on the main screen a
// click on a key presses it, a click on a pane's heading makes that pane
// active and the wheel turns a pane's page; everywhere else the mouse does
// nothing. A paste is typed into a text field; anywhere else it is one key
// that nothing owns. The scripted backend stands for the terminal, which
// turns the same events into the same keystrokes (key_wait.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::field;
using test::row1;
using test::Session;
using test::with_keys;
using test::with_row1;

// Directory keys F1-F9 hold the directories D1-D9 of drive C; operation
// keys A, R and 9 ask for a parameter, B runs a command at once.
std::string sample_file() {
    DataFileBuilder b;
    for (int k = 0; k < 9; ++k) b.contents(0, 36 + k, "\\D" + std::to_string(k + 1));
    b.description(0, 36, "FIRST DIRECTORY").description(0, 0, "ASKS").description(0, 1, "RUNS");
    b.contents(0, 0, "echo $").contents(0, 17, "echo $").contents(0, 35, "echo $");
    b.contents(0, 1, "true");
    return b.bytes();
}

// A session on the sample file, with the directories in place.
struct Played {
    explicit Played(const std::string& keys) {
        for (int k = 1; k <= 9; ++k) mkdir(s.drive().file("D" + std::to_string(k)).c_str(), 0755);
        s.write_data_file(sample_file());
        s.run(keys);
    }
    Session s;
};

const std::string kTitleRow = row1(test::kTitle);
const std::string kMainScreen =
    with_keys(test::empty_main_screen(), {{"F1", "FIRST DIRECTORY"}, {"A", "ASKS"}, {"B", "RUNS"}});

// Keys played on the sample file, and what row 1 shows after them.
struct RowCase {
    const char* keys;
    std::string row1;
};

// Plays each case on a session of its own: row 1 as given, and no command
// run.
void expect_row1(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Played r(c.keys);
        EXPECT_EQ(r.s.row(1), c.row1);
        EXPECT_EQ(r.s.backend().commands_run(), 0u);
    }
}

TEST(Mouse, AClickOnAKeysLabelOrDescriptionPressesIt) {
    const struct {
        int row, col;
        std::string row1;  // what row 1 shows after the click
    } cases[] = {
        {4, 3, row1("DIRECTORY C:\\D1")},  // F1's label
        {4, 4, row1("DIRECTORY C:\\D1")},
        {4, 7, row1("DIRECTORY C:\\D1")},  // its description
        {4, 27, row1("DIRECTORY C:\\D1")},
        {5, 29, row1("DIRECTORY C:\\D5")},
        {6, 79, row1("DIRECTORY C:\\D9")},
        {9, 3, row1(field("A) PARAMETER #1? ", "", 50))},
        {14, 40, row1(field("R) PARAMETER #1? ", "", 50))},
        {20, 56, row1(field("9) PARAMETER #1? ", "", 50))},
        // not on a key: nothing at all happens
        {4, 2, kTitleRow},   // before the label
        {4, 5, kTitleRow},   // between label and description
        {4, 28, kTitleRow},  // after the description's column
        {7, 10, kTitleRow},  // the row below the directory keys
        {21, 10, kTitleRow},
        {1, 10, kTitleRow},   // the information window
        {2, 10, kTitleRow},   //
        {22, 10, kTitleRow},  // the interface keys' heading
        {23, 3, kTitleRow},   // their legend
        {25, 78, kTitleRow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        Played r("<Click:" + std::to_string(c.row) + "," + std::to_string(c.col) + ">");
        EXPECT_EQ(r.s.row(1), c.row1);
        EXPECT_EQ(r.s.backend().commands_run(), 0u);
    }
    Played runs("<Click:10,20>x");  // B, which runs its command at once
    ASSERT_EQ(runs.s.backend().commands_run(), 1u);
    EXPECT_STREQ(runs.s.backend().recent_command(0).line, "true");
}

TEST(Mouse, AClickOnAPanesHeadingMakesItActive) {
    expect_row1({
        {"<Click:8,1>", row1("OPERATION PANE ENABLED", "0 > 0")},
        {"<Click:8,80>", row1("OPERATION PANE ENABLED", "0 > 0")},
        {"<End><Click:3,40>", row1("DIRECTORY PANE ENABLED", "0 < 0")},
        {"<Click:3,18>", row1("DIRECTORY PANE ENABLED", "0 < 0")},  // already active
    });
}

// The wheel over a pane turns its page as Up and Down do with that pane
// active; over the pane that is not active it makes that pane active first.
TEST(Mouse, TheWheelOverAPaneTurnsItsPage) {
    expect_row1({
        {"<WheelUp:5,40>", row1("DIRECTORY KEYS  10- 18", "1 < 0")},
        {"<WheelDown:3,1>", row1("DIRECTORY KEYS  82- 90", "9 < 0")},
        {"<WheelUp:7,80>", row1("DIRECTORY KEYS  10- 18", "1 < 0")},
        {"<WheelDown:12,40>", row1("OPERATION KEYS 325-360", "0 > 9")},
        {"<WheelUp:21,1>", row1("OPERATION KEYS  37- 72", "0 > 1")},
        {"<WheelUp:8,5><WheelUp:15,5>", row1("OPERATION KEYS  73-108", "0 > 2")},
        {"<End><WheelUp:4,10>", row1("DIRECTORY KEYS  10- 18", "1 < 0")},
        {"<WheelUp:2,10>", kTitleRow},
        {"<WheelDown:22,10>", kTitleRow},
    });
    // The page shown is the one turned to.
    Played op("<WheelUp:12,40>");
    EXPECT_EQ(op.s.screen(), with_keys(with_row1(kMainScreen, "OPERATION KEYS  37- 72", "0 > 1"),
                                       {{"A", ""}, {"B", ""}}));
}

// At a prompt that asks for a key (REDISPLAY WHICH?, REPROGRAM WHICH?, MOVE
// FROM WHICH?, MOVE ONTO WHICH?, AUTO OPTION KEY?) a click on a key's label
// or description answers as that key, as it presses the key on the main
// screen.
TEST(Mouse, AClickOnAKeyAnswersAPromptThatAsksForOne) {
    expect_row1({
        {"[<Click:9,3>", row1("CONTENTS OF KEY: echo $")},    // A's label
        {"[<Click:4,20>", row1("CONTENTS OF KEY: \\D1")},     // F1's description
        {"[<Click:20,56>", row1("CONTENTS OF KEY: echo $")},  // 9's
        {"[<Click:10,3>", row1("CONTENTS OF KEY: true")},
        {"]<Click:10,3>", row1(field("KEY DESCRIPTION? ", "", 20))},
        {"=<Click:9,3>", row1("MOVE ONTO WHICH?")},
        {"=<Click:9,3><Click:10,10>", row1("COPYING FINISHED")},
        {"=<Click:4,3><Click:9,3>", row1("INVALID TRANSFER")},  // F1 onto A
        {"<F10><Click:10,20>", row1("AUTO OPTION IS B")},
        {"<F10><Click:6,79>", row1("INVALID KEYPRESS")},  // F9 is no operation key
    });
    // The key clicked is the key programmed, moved or copied.
    Played programmed("]<Click:10,25>NEW<Enter><Enter>");
    EXPECT_STREQ(programmed.s.ctx().store.pages[0][1].description, "NEW\n");
    EXPECT_STREQ(programmed.s.ctx().store.pages[0][1].contents, "\n");
    Played moved("=<Click:9,3><Click:10,10>");
    EXPECT_EQ(moved.s.screen(), with_row1(with_keys(kMainScreen, {{"A", "RUNS"}, {"B", "ASKS"}}),
                                          "COPYING FINISHED"));
    Played copied("=<Click:4,3><Up>");
    EXPECT_STREQ(copied.s.ctx().store.pages[1][36].description, "FIRST DIRECTORY\n");
}

// At such a prompt the rest of the mouse does nothing: a click beside a
// key, on the information window or on a pane's heading, and the wheel,
// neither answer nor turn a page or change the pane under the question.
// The next key answers.
TEST(Mouse, AtAPromptThatAsksForAKeyOnlyTheKeysAnswer) {
    const char* const kNotAKey =
        "<Click:4,5><Click:4,28><Click:1,10><Click:3,10><Click:8,70><WheelUp:5,5>"
        "<WheelDown:12,40><WheelUp:8,1>";
    for (const char* keys : {"[", "]", "=", "=a", "<F10>"}) {
        SCOPED_TRACE(keys);
        Played without(keys);
        Played with(std::string(keys) + kNotAKey);
        EXPECT_EQ(with.s.screen(), without.s.screen());
        EXPECT_EQ(with.s.ctx().state.active_pane, kDirectoryPane);
        EXPECT_EQ(with.s.ctx().state.directory_page, 0);
        EXPECT_EQ(with.s.ctx().state.operation_page, 0);
    }
    Played later(std::string("[") + kNotAKey + "b");
    EXPECT_EQ(later.s.row(1), row1("CONTENTS OF KEY: true"));
}

// While any other prompt, a field, the help, the colour change, the blanker
// or the prompt after a command waits, the mouse does nothing: the screen
// stays as it was, and the next key is the answer.
TEST(Mouse, EveryMouseEventOffTheMainScreensKeyReadIsIgnored) {
    const char* const kMouse = "<Click:9,3><Click:3,10><WheelUp:5,5><WheelDown:12,40>";
    for (const char* keys : {"<Ins>", "'", "'n", "a", "ax<Left>", "-", "/", "/x", "+", "+12", "\\",
                             "bx<Esc>", "b", "]a", "]ax<Enter>"}) {
        SCOPED_TRACE(keys);
        Played without(keys);
        Played with(std::string(keys) + kMouse);
        EXPECT_EQ(with.s.screen(), without.s.screen());
        EXPECT_EQ(with.s.ctx().state.active_pane, without.s.ctx().state.active_pane);
        EXPECT_EQ(with.s.ctx().state.directory_page, 0);
        EXPECT_EQ(with.s.ctx().state.operation_page, 0);
        EXPECT_EQ(with.s.backend().commands_run(), without.s.backend().commands_run());
    }
    // Nor is a click kept for later: the key after it answers the prompt.
    Played later("<Ins><Click:9,3>c");
    EXPECT_EQ(later.s.row(1), row1("DIRECTORY C:\\"));
}

TEST(Paste, OnTheMainScreenItIsOneInvalidKeyAndPressesNothing) {
    Played r("<Paste:rm -rf x\r\n>");
    EXPECT_EQ(r.s.screen(), with_row1(kMainScreen, "INVALID KEYPRESS"));
    EXPECT_EQ(r.s.backend().commands_run(), 0u);
    EXPECT_FALSE(r.s.ended());
    Played esc("<Paste:\x1b\t>");  // not Esc, not Tab
    EXPECT_FALSE(esc.s.ended());
    EXPECT_EQ(esc.s.row(1), row1("INVALID KEYPRESS"));
}

// At a one-key prompt a paste is the one key, and not one the prompt asks
// for; at a plain character read it is one character.
TEST(Paste, AtAOneKeyPromptItIsOneKeyThatNothingOwns) {
    expect_row1({
        {"[<Paste:a>", row1("INVALID KEYPRESS")},
        {"]<Paste:a>", row1("INVALID KEYPRESS")},
        {"=<Paste:a>b", row1("INVALID TRANSFER")},
        {"=a<Paste:b>", row1("INVALID TRANSFER")},
        {"<F10><Paste:m>", row1("INVALID KEYPRESS")},
        {"<Ins><Paste:d>", row1("INVALID KEYPRESS")},
        // the store question: not stored, and the rest of the paste does
        // not reach the extension's field
        {"'<Paste:yes>", row1(field("LOAD WHICH FILE? ", "", 3))},
        // the colour change: one key ends the header phase, no colour changes
        {"/<Paste:,,,...>",
         row1("CHANGING OPTION COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND")},
    });
    Played colours("/<Paste:,,,...>");
    EXPECT_EQ(colours.s.ctx().state.colors.header_background,
              Played("/x").s.ctx().state.colors.header_background);

    // The help turns one page, the blanker stays blank, the prompt after a
    // command returns.
    Played help("+<Paste:123>");
    EXPECT_EQ(help.s.screen(), Played("+1").s.screen());
    Played blank("\\<Paste:\\\\\\>");
    EXPECT_EQ(blank.s.screen(), std::string(25, '\n'));
    Played command("b<Paste:xyz>");
    EXPECT_EQ(command.s.screen(), Played("bx").s.screen());
}

TEST(Paste, IntoAFieldItIsTypedAndNeverEndsTheField) {
    const struct {
        const char* keys;
        std::string row1;
    } cases[] = {
        {"a<Paste:hello\r\nworld\t!>", row1(field("A) PARAMETER #1? ", "helloworld!", 50))},
        {"a<Paste:\r\n\x1b\x03>", row1(field("A) PARAMETER #1? ", "", 50))},
        {"aab<Left><Paste:XY>", row1(field("A) PARAMETER #1? ", "aXYb", 50))},
        {"a<Paste:one ><Paste:two>", row1(field("A) PARAMETER #1? ", "one two", 50))},
        // as far as the field has room
        {"]a<Paste:A DESCRIPTION OF THIRTY CHARS>",
         row1(field("KEY DESCRIPTION? ", "A DESCRIPTION OF THI", 20))},
        {"-<Paste:secret>", row1(field("SELECT CODEWORD> ", "******", 12))},
        {"'n<Paste:bakery>", row1(field("LOAD WHICH FILE? ", "bak", 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Played r(c.keys);
        EXPECT_EQ(r.s.row(1), c.row1);
        EXPECT_EQ(r.s.ctx().input_status, kEditing);
    }
    Played accepted("a<Paste:x y\r\n><Enter>z");
    ASSERT_EQ(accepted.s.backend().commands_run(), 1u);
    EXPECT_STREQ(accepted.s.backend().recent_command(0).line, "echo x y");
}

}  // namespace
}  // namespace hs
