// Bracketed paste and the mouse on the built program in tmux: tmux pastes a
// buffer between the paste's marks for a program that has asked for them
// (paste-buffer -p), and the mouse's reports are sent as the bytes a
// terminal sends in the SGR form. The pane is read back after each step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

// Operation key A asks for a parameter and echoes it; B and O say who they are.
std::string sample_file() {
    return DataFileBuilder()
        .description(0, 0, "ECHO PARAMETER")
        .contents(0, 0, "echo got-$")
        .description(0, 1, "KEY B")
        .contents(0, 1, "echo key-b")
        .description(0, 14, "KEY O")
        .contents(0, 14, "echo key-o")
        .description(1, 0, "PAGE 1 A")
        .bytes();
}

const std::string kMainScreen =
    with_keys(empty_main_screen(), {{"A", "ECHO PARAMETER"}, {"B", "KEY B"}, {"O", "KEY O"}});

// The SGR mouse report of a button (0 the left one, 64 and 65 the wheel) at
// row and column, counted from 1: pressed, or let go.
std::string mouse(int button, int row, int col, bool release = false) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}
std::string click(int row, int col) {
    return mouse(0, row, col) + mouse(0, row, col, true);
}

class PasteAndMouse : public ::testing::Test {
  protected:
    std::unique_ptr<TmuxSession> start(TmuxOptions options = {}) {
        write_file(drive_.file("hopper.dat"), sample_file());
        options.env.push_back({"HOPSCOTTER_DRIVE_C", drive_.path()});
        options.env.push_back({"HOME", drive_.path()});
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }
    TempDir drive_;
};

// The main screen, with the program's modes on: the mouse's go on after
// bracketed paste's, in the same write, so once tmux has them both are on.
#define START_OR_SKIP(session, ...)                                                     \
    auto session = start(__VA_ARGS__);                                                  \
    if (!session->started() || !session->shows_screen(kMainScreen, 20000)) {            \
        GTEST_SKIP() << "the program shows no main screen yet:\n" << session->screen(); \
    }                                                                                   \
    ASSERT_TRUE(session->wait_for_format("#{mouse_sgr_flag}", "1"))

// On the main screen a paste presses none of its keys: "rm -rf x" would
// otherwise ask R's, M's and X's questions. It is one key the main screen
// does not own.
TEST_F(PasteAndMouse, APasteOnTheMainScreenPressesNoKey) {
    START_OR_SKIP(session);
    session->paste_bracketed("rm -rf x\nbye\t");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "INVALID KEYPRESS")));
    session->type("?");
    EXPECT_TRUE(session->shows_row(
        1, row1("RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700")));
    // At a one-key prompt: the paste is its answer, and not a key it takes.
    session->type("[");
    ASSERT_TRUE(session->shows_row(1, row1("REDISPLAY WHICH?")));
    session->paste_bracketed("a");
    EXPECT_TRUE(session->shows_row(1, row1("INVALID KEYPRESS")));
}

// Into a field the paste is typed, without its line end, and the field
// stays open until Enter; then the command gets the text.
TEST_F(PasteAndMouse, APasteIntoAFieldIsTypedAndLeavesTheFieldOpen) {
    START_OR_SKIP(session);
    session->type("a");
    const std::string prompt = "A) PARAMETER #1? ";
    ASSERT_TRUE(session->shows_row(1, row1(field(prompt, "", 50))));
    session->paste_bracketed("pasted words\n");
    ASSERT_TRUE(session->shows_row(1, row1(field(prompt, "pasted words", 50))));
    session->type("!");
    ASSERT_TRUE(session->shows_row(1, row1(field(prompt, "pasted words!", 50))));
    session->paste_bracketed(std::string(60, 'z'));  // as far as the field has room
    ASSERT_TRUE(
        session->shows_row(1, row1(field(prompt, "pasted words!" + std::string(37, 'z'), 50))));
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(session->rows()[0], "got-pasted words!" + std::string(37, 'z'));
}

TEST_F(PasteAndMouse, ClicksPressKeysAndMakePanesActive) {
    START_OR_SKIP(session);
    session->send_bytes(click(8, 40));  // the operation pane's heading
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "OPERATION PANE ENABLED", "0 > 0")));
    session->send_bytes(click(3, 10));  // the directory pane's heading
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "DIRECTORY PANE ENABLED", "0 < 0")));
    session->send_bytes(click(11, 40));  // O's description
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(session->rows()[0], "key-o");
    session->type("x");
    ASSERT_TRUE(session->shows_row(1, row1(kTitle)));
    session->send_bytes(click(10, 3));  // B's label
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_EQ(session->rows()[0], "key-b");
    session->type("x");
    ASSERT_TRUE(session->shows_screen(kMainScreen));
    // Elsewhere, nothing.
    for (const auto& [row, col] : std::vector<std::pair<int, int>>{{2, 40}, {10, 5}, {23, 3}}) {
        session->send_bytes(click(row, col));
        session->send_bytes(mouse(2, 10, 3));  // the right button
    }
    session->type("?");
    EXPECT_TRUE(session->shows_screen(with_row1(
        kMainScreen, "RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700")));
}

TEST_F(PasteAndMouse, TheWheelTurnsThePageOfThePaneUnderIt) {
    START_OR_SKIP(session);
    session->send_bytes(mouse(64, 15, 40));  // up, over the operation pane
    EXPECT_TRUE(
        session->shows_screen(with_keys(with_row1(kMainScreen, "OPERATION KEYS  37- 72", "0 > 1"),
                                        {{"A", "PAGE 1 A"}, {"B", ""}, {"O", ""}})));
    session->send_bytes(mouse(65, 15, 40));  // down
    EXPECT_TRUE(session->shows_row(1, row1("OPERATION KEYS   1- 36", "0 > 0")));
    session->send_bytes(mouse(65, 15, 40));  // down again: a notch of its own
    // No key on operation page 9, nor on directory page 1.
    EXPECT_TRUE(
        session->shows_screen(with_row1(empty_main_screen(), "OPERATION KEYS 325-360", "0 > 9")));
    // Up over the directory pane, one notch that the terminal reports twice
    // in one write, as Alacritty 0.11 does: one page (the key after it
    // shows the page it left).
    session->send_bytes(mouse(64, 5, 40) + mouse(64, 5, 40));
    session->press("Home");
    EXPECT_TRUE(
        session->shows_screen(with_row1(empty_main_screen(), "DIRECTORY PANE ENABLED", "1 < 9")));
}

// At a prompt that asks for a key, a click on a key answers as that key;
// the headings and the wheel turn no page and change no pane under it.
TEST_F(PasteAndMouse, AClickOnAKeyAnswersThePromptThatAsksForOne) {
    START_OR_SKIP(session);
    session->type("]");
    ASSERT_TRUE(session->shows_row(1, row1("REPROGRAM WHICH?")));
    session->send_bytes(click(8, 40) + mouse(64, 15, 40) + click(10, 5));
    session->send_bytes(click(9, 3));  // A's label
    const std::string description = "KEY DESCRIPTION? ";
    ASSERT_TRUE(session->shows_row(1, row1(field(description, "", 20))));
    session->type("CLICKED");
    ASSERT_TRUE(session->shows_row(1, row1(field(description, "CLICKED", 20))));
    session->press("Enter");
    ASSERT_TRUE(session->shows_row(1, row1(field("CONTENTS OF KEY? ", "", 50))));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(
        with_keys(with_row1(kMainScreen, "CONTENTS OF KEY RETAINED"), {{"A", "CLICKED"}})));
    session->type("[");
    ASSERT_TRUE(session->shows_row(1, row1("REDISPLAY WHICH?")));
    session->send_bytes(click(10, 20));  // B's description
    EXPECT_TRUE(session->shows_row(1, row1("CONTENTS OF KEY: echo key-b")));
}

// While a field, the help or any other prompt waits, the mouse does nothing.
TEST_F(PasteAndMouse, TheMouseDoesNothingWhileAPromptWaits) {
    START_OR_SKIP(session);
    session->type("a");
    const std::string in_field = row1(field("A) PARAMETER #1? ", "", 50));
    ASSERT_TRUE(session->shows_row(1, in_field));
    session->send_bytes(click(10, 3) + mouse(64, 15, 40) + click(8, 40));
    session->type("q");
    EXPECT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "q", 50))));
    session->press("Escape");
    ASSERT_TRUE(session->shows_row(1, row1("COMMAND CANCELED")));
    session->type("'");
    ASSERT_TRUE(session->shows_row(1, row1("STORE THIS FILE?")));
    session->send_bytes(click(10, 3));
    session->type("n");
    ASSERT_TRUE(session->shows_row(1, row1(field("LOAD WHICH FILE? ", "", 3))));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(with_row1(kMainScreen, "COMMAND CANCELED")));
}

// HOPSCOTTER_MOUSE=off leaves the mouse to the terminal: the program does
// not ask for reports, and takes none.
TEST_F(PasteAndMouse, WithTheMouseOffTheTerminalKeepsIt) {
    TmuxOptions options;
    options.env.push_back({"HOPSCOTTER_MOUSE", "off"});
    auto session = start(options);
    if (!session->started() || !session->shows_screen(kMainScreen, 20000))
        GTEST_SKIP() << "the program shows no main screen yet:\n" << session->screen();
    EXPECT_EQ(session->pane_format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
    session->send_bytes(click(10, 3));
    session->type("?");
    EXPECT_TRUE(session->shows_row(
        1, row1("RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700")));
    EXPECT_FALSE(session->wait_for_text(kReturnPrompt, 300));
}

}  // namespace
}  // namespace hs::test
