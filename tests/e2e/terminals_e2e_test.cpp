// The program on the common terminal types, in tmux: the main screen's text
// and line drawing, the keys as each terminal's description has them, the
// line editor behind a prompt, and colours where the terminal has them
// (reverse video where it has none). Once more in a locale that is not
// UTF-8, where the line drawing comes from the terminal's own set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screens.h"
#include "support/terminal_capture.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

constexpr int kWaitMs = 5000;

// kIndexed: 16 colours, sent in the 256-colour form (38;5;n and 48;5;n).
enum class Colours { kSixteen, kIndexed, kEight, kNone };

struct TerminalCase {
    const char* name;  // for the test's name
    const char* term;
    const char* lang;
    Colours colours;
    bool alternate_screen;  // the description has one (smcup)
};

const TerminalCase kCases[] = {
    {"xterm_256color", "xterm-256color", "C.UTF-8", Colours::kSixteen, true},
    {"tmux_256color", "tmux-256color", "C.UTF-8", Colours::kSixteen, true},
    {"screen", "screen", "C.UTF-8", Colours::kEight, true},
    {"linux", "linux", "C.UTF-8", Colours::kEight, false},  // its description has 8 colours
    {"vt100", "vt100", "C.UTF-8", Colours::kNone, false},
    // The emulators' own descriptions, where they are installed.
    {"st_256color", "st-256color", "C.UTF-8", Colours::kSixteen, true},
    {"rxvt_unicode_256color", "rxvt-unicode-256color", "C.UTF-8", Colours::kIndexed, true},
    {"xterm_kitty", "xterm-kitty", "C.UTF-8", Colours::kSixteen, true},
    {"alacritty", "alacritty", "C.UTF-8", Colours::kSixteen, true},
    {"xterm_256color_LANG_C", "xterm-256color", "C", Colours::kSixteen, true},
    {"vt100_LANG_C", "vt100", "C", Colours::kNone, false},
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << "TERM=" << c.term << " LANG=" << c.lang;
}

bool utf8(const TerminalCase& c) {
    return std::string(c.lang).find("UTF-8") != std::string::npos;
}

// Header colours blue (PC 1) with yellow text (PC 14), options light grey
// on black.
std::string sample_file() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .description(0, 44, "LAST DIR KEY 20 CHRS")
        .description(0, 0, "LIST FILES")
        .description(0, 35, "KEY NINE")
        .colours("1\t14\t0\t7")
        .bytes();
}

const std::string kMainScreen = with_keys(
    empty_main_screen(),
    {{"F1", "HOME"}, {"F9", "LAST DIR KEY 20 CHRS"}, {"A", "LIST FILES"}, {"9", "KEY NINE"}});

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The main screen as capture-pane gives its text. Without UTF-8 the lines
// are cells of the terminal's line-drawing set, which tmux gives by their
// key characters: q for the horizontal line, v for the tee.
std::string main_screen(const TerminalCase& c) {
    std::string screen = kMainScreen;
    if (!utf8(c)) {
        replace_all(screen, "─", "q");
        replace_all(screen, "┴", "v");
    }
    return screen;
}

// A code that sets a colour: 30-37, 40-47, 90-97, 100-107, 38 and 48. The
// defaults 39 and 49, which tmux writes when it resets, set none.
bool sets_a_colour(int code) {
    return (code >= 30 && code <= 38) || (code >= 40 && code <= 48) || (code >= 90 && code <= 97) ||
           (code >= 100 && code <= 107);
}

// Whether the codes hold these in a row.
bool has_codes(const std::vector<int>& codes, const std::vector<int>& run) {
    return std::search(codes.begin(), codes.end(), run.begin(), run.end()) != codes.end();
}

class Terminals : public ::testing::TestWithParam<TerminalCase> {
  protected:
    // Starts the program under this case's terminal and locale; why it
    // cannot, or an empty text once the main screen shows.
    std::string start() {
        const TerminalCase& c = GetParam();
        if (std::system((std::string("infocmp ") + c.term + " >/dev/null 2>&1").c_str()) != 0)
            return std::string("no terminfo entry for ") + c.term + " on this machine";
        write_file(drive_.file("hopper.dat"), sample_file());
        TmuxOptions options;
        options.term = c.term;
        options.env = {{"HOPSCOTTER_DRIVE_C", drive_.path()},
                       {"HOME", drive_.path()},
                       {"LANG", c.lang},
                       {"LC_ALL", c.lang}};
        session_ = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        if (!session_->started()) return "tmux did not start";
        if (!session_->wait_for_text(kTitle, 20000))
            return "the program shows no main screen:\n" + session_->screen();
        return "";
    }

    TmuxSession& tmux() { return *session_; }

    ::testing::AssertionResult shows_row1(const std::string& expected) {
        return tmux().shows_row(1, expected, kWaitMs);
    }

    TempDir drive_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_P(Terminals, MainScreenPromptAndLineEditor) {
    const TerminalCase& c = GetParam();
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;

    // The text, with the line drawing as this terminal and locale show it.
    ASSERT_TRUE(tmux().shows_screen(main_screen(c), kWaitMs));

    const std::string coloured = tmux().screen_with_colours();
    const std::vector<std::string> rows = capture_rows(coloured);
    ASSERT_GE(rows.size(), 22u);
    if (!utf8(c)) {
        // The lines are cells of the line-drawing set (SO), and not one byte
        // of UTF-8 reaches the terminal.
        const std::vector<std::string> text = capture_rows(main_screen(c));
        for (const size_t bar : {2u, 7u}) {
            std::string drawn = text[bar];
            drawn.insert(drawn.find('q'), "\x0e");
            EXPECT_EQ(without_sgr(rows[bar]), drawn) << rows[bar];
        }
        for (const char byte : coloured)
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80u) << "a byte outside ASCII";
    }

    // Colours: the header bars in the header colours, or in reverse video on
    // a terminal without colours.
    for (const int bar : {2, 7, 21}) {
        SCOPED_TRACE(bar + 1);
        const std::vector<int> codes = sgr_codes(rows[static_cast<size_t>(bar)]);
        switch (c.colours) {
            case Colours::kSixteen:
                EXPECT_TRUE(has_code(codes, 44)) << rows[bar];  // blue background
                EXPECT_TRUE(has_code(codes, 93)) << rows[bar];  // bright yellow text
                break;
            case Colours::kIndexed:
                EXPECT_TRUE(has_codes(codes, {48, 5, 4})) << rows[bar];
                EXPECT_TRUE(has_codes(codes, {38, 5, 11})) << rows[bar];
                break;
            case Colours::kEight:
                EXPECT_TRUE(has_code(codes, 44)) << rows[bar];
                EXPECT_TRUE(has_code(codes, 33)) << rows[bar];  // yellow...
                EXPECT_TRUE(has_code(codes, 1)) << rows[bar];   // ...in bold for bright
                for (int code : codes) EXPECT_FALSE(code >= 90) << rows[bar];
                break;
            case Colours::kNone:
                EXPECT_TRUE(has_code(codes, 7)) << rows[bar];  // reverse video
                break;
        }
    }
    if (c.colours == Colours::kNone) {
        for (const std::string& row : rows)
            for (int code : sgr_codes(row)) EXPECT_FALSE(sets_a_colour(code)) << row;
        EXPECT_FALSE(has_code(sgr_codes(rows[0]), 7)) << rows[0];  // light grey on black
        EXPECT_FALSE(has_code(sgr_codes(rows[3]), 7)) << rows[3];
    }

    // Cursor, page and function keys as this terminal sends them.
    tmux().press("Up");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY KEYS  10- 18", "1 < 0")));
    tmux().press("PgDn");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY KEYS   1-  9", "0 < 0")));
    tmux().press("End");
    ASSERT_TRUE(shows_row1(row1("OPERATION PANE ENABLED", "0 > 0")));
    tmux().press("PgUp");
    ASSERT_TRUE(shows_row1(row1("OPERATION KEYS  37- 72", "0 > 1")));
    tmux().press("Down");
    ASSERT_TRUE(shows_row1(row1("OPERATION KEYS   1- 36", "0 > 0")));
    tmux().press("Left");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY PANE ENABLED", "0 < 0")));
    tmux().press("F10");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION KEY?")));
    tmux().type("m");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION IS M")));

    // The ] prompt and the line editor: typing, the arrows, Home, End,
    // Backspace, Ctrl+Left, Del, Ins; Enter accepts, Esc cancels.
    tmux().type("]");
    ASSERT_TRUE(shows_row1(row1("REPROGRAM WHICH?")));
    tmux().press("F3");
    const std::string prompt = "KEY DESCRIPTION? ";
    ASSERT_TRUE(shows_row1(row1(field(prompt, "", 20))));
    struct Edit {
        const char* key;  // a tmux key name, or text to type when typed is set
        bool typed;
        const char* field;
    };
    const Edit edits[] = {
        {"abcd", true, "abcd"},      {"Left", false, "abcd"},     {"Left", false, "abcd"},
        {"X", true, "abXcd"},        {"Home", false, "abXcd"},    {"<", true, "<abXcd"},
        {"End", false, "<abXcd"},    {">", true, "<abXcd>"},      {"Left", false, "<abXcd>"},
        {"BSpace", false, "<abXc>"}, {"C-Left", false, "<abXc>"}, {"DC", false, "abXc>"},
        {"IC", false, "abXc>"},      {"Z", true, "ZbXc>"},        {"Right", false, "ZbXc>"},
        {"Y", true, "ZbYc>"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.key);
        if (e.typed)
            tmux().type(e.key);
        else
            tmux().press(e.key);
        // A key that only moves the cursor changes nothing on the screen;
        // the next character typed shows where the cursor went.
        ASSERT_TRUE(shows_row1(row1(field(prompt, e.field, 20))));
    }
    tmux().press("Enter");
    ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "", 50))));
    tmux().type("never stored");
    ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "never stored", 50))));
    tmux().press("Escape");
    ASSERT_TRUE(tmux().shows_screen(
        with_keys(with_row1(main_screen(c), "CONTENTS OF KEY RETAINED"), {{"F3", "ZbYc>"}}),
        kWaitMs));

    tmux().press("Escape");
    ASSERT_TRUE(tmux().wait_exit(kWaitMs)) << tmux().screen();
    EXPECT_EQ(tmux().exit_status(), 0);
    EXPECT_EQ(tmux().modes_after(), tmux().modes_before());
}

// The modes the program sets for the keys (keypad mode) are set again each
// time it takes the terminal back after a command: the keys decode the same
// after any number of commands, in fields as well.
TEST_P(Terminals, KeysDecodeTheSameAfterCommands) {
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    const std::string flags = "#{keypad_cursor_flag}#{keypad_flag}";
    ASSERT_TRUE(tmux().wait_stable());
    const std::string before = tmux().pane_format(flags);
    for (int command = 1; command <= 2; ++command) {
        SCOPED_TRACE(command);
        tmux().type("a");  // an empty command line
        ASSERT_TRUE(tmux().wait_for_text(kReturnPrompt, kWaitMs)) << tmux().screen();
        tmux().press("Down");  // any key returns; a whole sequence is the one key
        ASSERT_TRUE(shows_row1(row1(kTitle)));
        EXPECT_EQ(tmux().pane_format(flags), before);
    }
    tmux().press("Up");
    ASSERT_TRUE(shows_row1(row1("DIRECTORY KEYS  10- 18", "1 < 0")));
    tmux().press("End");
    ASSERT_TRUE(shows_row1(row1("OPERATION PANE ENABLED", "1 > 0")));
    tmux().press("NPage");
    ASSERT_TRUE(shows_row1(row1("OPERATION KEYS 325-360", "1 > 9")));
    tmux().press("F10");
    ASSERT_TRUE(shows_row1(row1("AUTO OPTION KEY?", "1 > 9")));
    tmux().press("Escape");
    ASSERT_TRUE(shows_row1(row1("INVALID KEYPRESS", "1 > 9")));
    tmux().type("]");
    tmux().press("F3");
    const std::string prompt = "KEY DESCRIPTION? ";
    ASSERT_TRUE(shows_row1(row1(field(prompt, "", 20), "1 > 9")));
    tmux().type("abcd");
    for (const char* key : {"Left", "Left", "DC", "IC"}) tmux().press(key);
    tmux().type("X");
    ASSERT_TRUE(shows_row1(row1(field(prompt, "abX", 20), "1 > 9")));
    tmux().press("Home");
    tmux().press("C-End");
    ASSERT_TRUE(shows_row1(row1(field(prompt, "", 20), "1 > 9")));
    tmux().press("Escape");
    ASSERT_TRUE(shows_row1(row1(field("CONTENTS OF KEY? ", "", 50), "1 > 9")));
    tmux().press("Escape");
    ASSERT_TRUE(shows_row1(row1("CONTENTS OF KEY RETAINED", "1 > 9")));
}

// A bracketed paste presses no key and a click acts on the main screen, on
// every terminal type, before a command has run and after: the modes go on
// again with the program's screen. The prompt after a command takes a
// paste as its one key. Where the description has no mouse reports
// (vt100), the program asks for none and takes none.
TEST_P(Terminals, PasteAndMouseBeforeAndAfterACommand) {
    const TerminalCase& c = GetParam();
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    const bool mouse = std::string(c.term) != "vt100";
    const std::string click_heading = "\x1b[<0;40;8M\x1b[<0;40;8m";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(shows_row1(row1(kTitle)));
        // The mouse goes on after bracketed paste, in the same write.
        if (mouse) {
            ASSERT_TRUE(tmux().wait_for_format("#{mouse_sgr_flag}", "1", kWaitMs));
        }
        tmux().paste_bracketed("rm -rf x");
        ASSERT_TRUE(shows_row1(row1("INVALID KEYPRESS")));
        tmux().send_bytes(click_heading);
        tmux().type("?");
        ASSERT_TRUE(
            shows_row1(row1("RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700",
                            mouse ? "0 > 0" : "0 < 0")));
        EXPECT_EQ(tmux().pane_format("#{mouse_sgr_flag}"), mouse ? "1" : "0");
        tmux().press("Home");
        ASSERT_TRUE(shows_row1(row1("DIRECTORY PANE ENABLED")));
        tmux().type("a");  // an empty command line
        ASSERT_TRUE(tmux().wait_for_text(kReturnPrompt, kWaitMs)) << tmux().screen();
        tmux().paste_bracketed("abc");  // one key: it returns, and none of it is left
        ASSERT_TRUE(shows_row1(row1(kTitle)));
        tmux().type("?");
        ASSERT_TRUE(shows_row1(
            row1("RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700")));
        tmux().type(";");
    }
}

// Leaving clears the whole screen. With an alternate screen the terminal's
// own screen comes back; without one (the Linux console, vt100) the cleared
// screen must be what the user is left with.
//
// On a terminal without an alternate screen (linux, vt100) the program's
// last, cleared screen is what stays: nothing of the main screen is left
// under the shell's prompt.
TEST_P(Terminals, LeavingLeavesNothingOfTheProgramOnTheScreen) {
    const TerminalCase& c = GetParam();
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    tmux().press("Escape");
    ASSERT_TRUE(tmux().wait_exit(kWaitMs)) << tmux().screen();
    EXPECT_EQ(tmux().exit_status(), 0);
    const std::string expected =
        (c.alternate_screen ? std::string(TmuxSession::kBeforeMarker) : "") + std::string(25, '\n');
    const std::string left = tmux().screen();
    EXPECT_EQ(left, expected) << "the screen after the program";
}

INSTANTIATE_TEST_SUITE_P(EachTerminal, Terminals, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hs::test
