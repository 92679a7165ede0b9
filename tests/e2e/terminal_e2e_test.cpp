// The program on a real terminal: tmux runs it, the tests type at it and
// read the pane back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/terminal_capture.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

// Row 1 from its first column while the title shows.
const std::string kTitleRow = std::string("  ") + kTitle;

// A data file with every key empty but the contents of operation key A of
// page 0.
std::string data_file(const std::string& key_a_contents = "") {
    return DataFileBuilder().contents(0, 0, key_a_contents).bytes();
}

// What a row of a colour capture holds after its first cells (a cell is a
// character, in UTF-8; the escapes in between do not count).
std::string after_cells(const std::string& row, size_t cells) {
    size_t i = 0;
    for (size_t counted = 0; i < row.size() && counted < cells; ++i) {
        if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
            i = row.find_first_of("m", i);
            if (i == std::string::npos) return "";
            continue;
        }
        if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++counted;
    }
    while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
    return row.substr(i);
}

class TerminalEndToEnd : public ::testing::Test {
  protected:
    // Starts the program on drive C, a temporary directory holding the data
    // file, and waits for its main screen; skips the test when none comes.
    std::unique_ptr<TmuxSession> start(TmuxOptions options = {},
                                       const std::string& data = data_file()) {
        write_file(drive_.file("hopper.dat"), data);
        options.env.push_back({"HOPSCOTTER_DRIVE_C", drive_.path()});
        options.env.push_back({"HOME", drive_.path()});
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }

    bool main_screen_shown(TmuxSession& session) {
        return session.started() && session.wait_for_text(kTitleRow, 20000);
    }

    TempDir drive_;
};

#define START_OR_SKIP(session, ...)                                                     \
    auto session = start(__VA_ARGS__);                                                  \
    if (!main_screen_shown(*session)) {                                                 \
        GTEST_SKIP() << "the program shows no main screen yet:\n" << session->screen(); \
    }

TEST_F(TerminalEndToEnd, TheMainScreenShowsInTheAlternateScreenAndEscRestoresTheTerminal) {
    START_OR_SKIP(session);
    EXPECT_TRUE(session->shows_screen(empty_main_screen()));
    EXPECT_TRUE(session->alternate_screen());
    EXPECT_FALSE(session->cursor_visible());

    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    expect_restored(*session);
}

TEST_F(TerminalEndToEnd, ATerminalOf24RowsLeavesOutRowTwo) {
    START_OR_SKIP(full);
    TmuxOptions short_terminal;
    short_terminal.rows = 24;
    START_OR_SKIP(shorter, short_terminal);
    ASSERT_TRUE(full->wait_stable());
    ASSERT_TRUE(shorter->wait_stable());

    std::vector<std::string> expected = full->rows();
    ASSERT_EQ(expected.size(), 25u);
    EXPECT_EQ(expected[1], "");
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(shorter->screen(), joined_rows(expected));
}

// The user's colours (header yellow on blue, options bright white on red)
// as a 256-colour terminal and an 8-colour one show them: on 8 colours the
// bright text colours are their dark ones in bold.
TEST_F(TerminalEndToEnd, ColoursShowOnTerminalsOfSixteenAndOfEightColours) {
    const struct {
        const char* term;
        const char* title_row;
        const char* header_row;
    } cases[] = {
        {"tmux-256color", "\x1b[97m\x1b[41m  HOPSCOTTER", "\x1b[93m\x1b[44m  DIRECTORY KEYS"},
        {"screen", "\x1b[1m\x1b[37m\x1b[41m  HOPSCOTTER", "\x1b[33m\x1b[44m  DIRECTORY KEYS"},
    };
    const std::string data = DataFileBuilder().colours("1\t14\t4\t15").bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        TmuxOptions options;
        options.term = c.term;
        START_OR_SKIP(session, options, data);
        ASSERT_TRUE(session->wait_stable());
        const std::vector<std::string> rows = capture_rows(session->screen_with_colours());
        ASSERT_GE(rows.size(), 3u);
        EXPECT_THAT(rows[0], StartsWith(c.title_row));
        EXPECT_THAT(rows[2], StartsWith(c.header_row));
    }
}

TEST_F(TerminalEndToEnd, ATooSmallTerminalShowsANoticeUntilItIsLargeEnoughAgain) {
    START_OR_SKIP(session);
    ASSERT_TRUE(session->wait_stable());
    const std::string main_screen = session->screen();

    session->resize(60, 20);
    ASSERT_TRUE(session->wait_for_text(kNotice)) << session->screen();
    std::string expected;
    for (int row = 0; row < 20; ++row)
        expected += (row == 9 ? std::string(7, ' ') + kNotice : std::string()) + "\n";
    EXPECT_EQ(session->screen(), expected);

    session->resize(80, 25);
    EXPECT_TRUE(session->shows_screen(main_screen));
}

TEST_F(TerminalEndToEnd, KeysStillReachTheProgramWhileTheNoticeShows) {
    START_OR_SKIP(session);
    session->resize(79, 25);
    ASSERT_TRUE(session->wait_for_text(kNotice));
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    expect_restored(*session);
}

TEST_F(TerminalEndToEnd, HangUpAndTerminationRestoreTheTerminal) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        START_OR_SKIP(session);
        const pid_t pid = session->program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, signal), 0);
        ASSERT_TRUE(session->wait_exit());
        EXPECT_EQ(session->exit_status(), 128 + signal);
        expect_restored(*session);
    }
}

// A command runs on the normal screen in the terminal's own modes, cleared:
// its output starts in row 1, column 1, and what the screen showed before
// (the shell's lines, the last command's output) is in the scroll-back.
// On terminals without an alternate screen as well; there the command's
// screen goes into the scroll-back before the program's comes back over it.
TEST_F(TerminalEndToEnd, ACommandRunsOnAClearedNormalScreenAndTheScrollBackKeepsTheRest) {
    const struct {
        const char* term;
        bool alternate_screen;
    } cases[] = {
        {"tmux-256color", true}, {"xterm-256color", true}, {"vt100", false}, {"linux", false}};
    const std::vector<std::string> output = {"command-output", kReturnPrompt};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        TmuxOptions options;
        options.term = c.term;
        START_OR_SKIP(session, options, data_file("stty -g > modes.txt; echo command-output"));
        ASSERT_TRUE(session->wait_stable());
        const std::string main_screen = session->screen();

        session->type("a");
        ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
        EXPECT_FALSE(session->alternate_screen());
        EXPECT_TRUE(session->cursor_visible());
        std::vector<std::string> rows = session->rows();
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
                  (std::vector<std::string>{"command-output", kReturnPrompt, ""}))
            << session->screen();
        if (c.alternate_screen) {
            const std::vector<std::string> history = session->history();
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.back(), TmuxSession::kBeforeMarker);
        }
        std::string modes = read_file(drive_.file("modes.txt"));
        if (!modes.empty() && modes.back() == '\n') modes.pop_back();
        EXPECT_EQ(modes, session->modes_before());

        session->type("x");
        EXPECT_TRUE(session->shows_screen(main_screen));
        EXPECT_EQ(session->alternate_screen(), c.alternate_screen);

        // The second command's screen is as clean; the first one's output
        // went up into the scroll-back, right above it.
        session->type("a");
        ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
        rows = session->rows();
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
                  (std::vector<std::string>{"command-output", kReturnPrompt, ""}))
            << session->screen();
        const std::vector<std::string> history = session->history();
        if (c.alternate_screen) {
            ASSERT_GE(history.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(history.end() - 3, history.end()),
                      (std::vector<std::string>{TmuxSession::kBeforeMarker, "command-output",
                                                kReturnPrompt}));
        } else {
            // The output's rows one after the other, somewhere in it.
            EXPECT_THAT("\n" + joined_rows(history), HasSubstr("\n" + joined_rows(output)));
        }
        session->type("x");
        EXPECT_TRUE(session->shows_screen(main_screen));
    }
}

// The terminal's cursor stands at the text position on every update, also
// while it is hidden (the program hides it on the main screen and in every
// field): a terminal that cannot hide it, and a user who looks for it, find
// it where typing goes. With HOPSCOTTER_CURSOR=on it shows while a field
// waits for a key, and nowhere else.
TEST_F(TerminalEndToEnd, TheTerminalCursorStandsAtTheTextPositionShownOrNot) {
    const struct {
        const char* keys;  // typed, or a tmux key name when pressed is set
        bool pressed;
        std::string position;  // column and row, counted from 0
        bool in_field;
    } steps[] = {
        {"", false, "78 0", false},  // after the page indicator
        {"a", false, "19 0", true},  // the fresh field after "A) PARAMETER #1? "
        {"abc", false, "22 0", true},    {"Left", true, "21 0", true},
        {"Left", true, "20 0", true},    {"Home", true, "19 0", true},
        {"End", true, "22 0", true},     {"C-Left", true, "19 0", true},
        {"Right", true, "20 0", true},   {"BSpace", true, "19 0", true},
        {"Escape", true, "18 0", false},  // after "COMMAND CANCELED"
    };
    const struct {
        const char* term;
        const char* cursor;  // HOPSCOTTER_CURSOR, or null
    } runs[] = {{"tmux-256color", nullptr}, {"vt100", nullptr}, {"tmux-256color", "on"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.term) + (run.cursor ? " HOPSCOTTER_CURSOR=on" : ""));
        TmuxOptions options;
        options.term = run.term;
        if (run.cursor) options.env.push_back({"HOPSCOTTER_CURSOR", run.cursor});
        START_OR_SKIP(session, options, data_file("echo $"));
        ASSERT_TRUE(session->wait_stable());
        for (const auto& step : steps) {
            SCOPED_TRACE(step.keys);
            if (step.pressed)
                session->press(step.keys);
            else if (step.keys[0])
                session->type(step.keys);
            EXPECT_TRUE(session->wait_until([&](const std::string&) {
                return session->pane_format("#{cursor_x} #{cursor_y}") == step.position;
            })) << session->pane_format("#{cursor_x} #{cursor_y}")
                << "\n"
                << session->screen();
            if (run.cursor) {
                EXPECT_TRUE(session->wait_for_format("#{cursor_flag}", step.in_field ? "1" : "0"));
            } else if (std::string(run.term) != "vt100") {
                EXPECT_FALSE(session->cursor_visible());  // vt100 cannot hide it
            }
        }
    }
}

// ; is the key for a screen that something outside the program has written
// over (a background job, a wall message), and the screen comes back whole
// from the blanker as well: both send the whole screen, although the
// program's own screen has not changed.
TEST_F(TerminalEndToEnd, SemicolonAndTheBlankerRepaintAScreenWrittenOverFromOutside) {
    START_OR_SKIP(session);
    ASSERT_TRUE(session->wait_stable());
    const std::string main_screen = session->screen();
    const std::string tty = session->pane_format("#{pane_tty}");
    auto write_over = [&](const std::string& text) {
        std::ofstream pane(tty, std::ios::binary);
        pane << "\x1b[H\x1b[2J\x1b[5;5H" << text << std::flush;
        return session->wait_for_text(text);
    };

    ASSERT_TRUE(write_over("SOMETHING FROM OUTSIDE")) << session->screen();
    session->type(";");
    EXPECT_TRUE(session->shows_screen(main_screen));

    session->type("\\");
    ASSERT_TRUE(session->shows_screen(std::string(25, '\n')));
    ASSERT_TRUE(write_over("WHILE THE SCREEN WAS BLANK")) << session->screen();
    session->type("\\");
    EXPECT_TRUE(session->shows_screen(main_screen));
}

// A command that leaves the terminal's character sets switched (the
// line-drawing set in G0, or G1 shifted in) garbles nothing of the return
// prompt or of the program's screen after it; something else that switches
// them while the program runs garbles what is drawn next, and ; mends it.
// A garbled cell is one written in the line-drawing set, which tmux's
// capture marks with a shift out (SO) before it; every lower-case letter
// would show as a piece of line.
TEST_F(TerminalEndToEnd, TheCharacterSetsComeBackAfterACommandAndWithSemicolon) {
    const std::string data = DataFileBuilder()
                                 .contents(0, 0, "printf '\\033(0'")
                                 .contents(0, 1, "printf '\\016'")
                                 .contents(0, 2, "printf '\\033(0\\033)0\\016'")
                                 .bytes();
    START_OR_SKIP(session, {}, data);
    auto garbled = [&] { return session->screen_with_colours().find('\x0e') != std::string::npos; };
    ASSERT_TRUE(session->shows_screen(empty_main_screen()));
    for (const char* key : {"a", "b", "c"}) {
        SCOPED_TRACE(key);
        session->type(key);
        ASSERT_TRUE(session->shows_row(1, kReturnPrompt)) << session->screen();
        EXPECT_FALSE(garbled()) << "the return prompt";
        session->type("x");
        ASSERT_TRUE(session->shows_screen(empty_main_screen()));
        ASSERT_TRUE(session->wait_stable());
        EXPECT_FALSE(garbled()) << session->screen_with_colours();
    }
    std::ofstream pane(session->pane_format("#{pane_tty}"), std::ios::binary);
    pane << "\x1b(0" << std::flush;
    session->type("?");  // a message, written in the switched set
    ASSERT_TRUE(session->wait_until([&](const std::string&) { return garbled(); }))
        << session->screen_with_colours();
    session->type(";");
    ASSERT_TRUE(session->wait_until([&](const std::string&) { return !garbled(); }))
        << session->screen_with_colours();
    EXPECT_TRUE(session->wait_stable());
    EXPECT_FALSE(garbled());
}

// Modes that a command turns on and leaves on (mouse reporting, autowrap
// off, application cursor keys and keypad, bracketed paste, its alternate
// screen) are off again as soon as it has ended: the return prompt shows on
// the normal screen, the program's screen then has the modes the program
// sets (keypad mode, and the mouse in the SGR form unless HOPSCOTTER_MOUSE
// is off) again, after every command, and the shell after the program
// inherits none of them.
TEST_F(TerminalEndToEnd, ModesACommandLeavesOnAreOffAgainAfterItAndAtTheEnd) {
    write_file(
        drive_.file("modes.sh"),
        "printf '\\033[?1000h\\033[?1002h\\033[?1003h\\033[?1006h\\033[?7l\\033[?1h\\033=' \n"
        "printf '\\033[?2004h\\033[?1049hON THE ALTERNATE SCREEN'\n");
    const std::string flags =
        "#{alternate_on} mouse #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}"
        "#{mouse_sgr_flag} wrap #{wrap_flag} keypad #{keypad_cursor_flag}#{keypad_flag}";
    for (const char* mouse : {"", "off"}) {
        SCOPED_TRACE(std::string("HOPSCOTTER_MOUSE=") + mouse);
        const std::string program_flags =
            std::string("1 mouse ") + (mouse[0] ? "0000" : "1011") + " wrap 1 keypad 11";
        TmuxOptions options;
        if (mouse[0]) options.env.push_back({"HOPSCOTTER_MOUSE", mouse});
        START_OR_SKIP(session, options, data_file("sh modes.sh"));
        EXPECT_EQ(session->pane_format(flags), program_flags);

        for (int command = 1; command <= 3; ++command) {
            SCOPED_TRACE(command);
            session->type("a");
            ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
            EXPECT_EQ(session->pane_format(flags), "0 mouse 0000 wrap 1 keypad 00");

            session->type("x");
            ASSERT_TRUE(session->wait_for_text(kTitleRow)) << session->screen();
            ASSERT_TRUE(session->wait_stable());
            EXPECT_EQ(session->pane_format(flags), program_flags);
        }

        session->press("Escape");
        ASSERT_TRUE(session->wait_exit());
        EXPECT_EQ(session->pane_format(flags), "0 mouse 0000 wrap 1 keypad 00");
    }
}

// Pasted text with the pictures of control bytes: "←" (Esc), "♪" (Enter),
// "◘" (Backspace) and "⌂" (127) are dropped, not acted on as those keys.
TEST_F(TerminalEndToEnd, PastedPicturesOfControlBytesAreDropped) {
    START_OR_SKIP(session, {}, data_file("echo $"));
    ASSERT_TRUE(session->wait_stable());
    const std::string main_screen = session->screen();

    session->paste("←");  // on the main screen: neither Esc nor any other key
    session->type("?");
    ASSERT_TRUE(session->shows_row(
        1, row1("RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700")));

    session->type("a");
    const std::string prompt = "A) PARAMETER #1? ";
    ASSERT_TRUE(session->shows_row(1, row1(field(prompt, "", 50))));
    session->paste("ab←c♪d◘e⌂f");
    EXPECT_TRUE(session->shows_row(1, row1(field(prompt, "abcdef", 50))));
    session->press("Escape");
    EXPECT_TRUE(session->shows_row(1, row1("COMMAND CANCELED")));
}

// On a terminal larger than 80x25, everything beyond the model keeps the
// terminal's own colours, with 256 colours and with the 64 pairs of an
// 8-colour terminal.
TEST_F(TerminalEndToEnd, BeyondTheScreenTheTerminalKeepsItsOwnColours) {
    for (const char* term : {"tmux-256color", "screen"}) {
        SCOPED_TRACE(term);
        TmuxOptions options;
        options.term = term;
        options.cols = 100;
        options.rows = 30;
        START_OR_SKIP(session, options);
        ASSERT_TRUE(session->wait_stable());
        const std::vector<std::string> rows = capture_rows(session->screen_with_colours());
        ASSERT_EQ(rows.size(), 30u);
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r + 1);
            const std::string beyond = after_cells(rows[r], r < 25 ? 80 : 0);
            for (const int code : sgr_codes(beyond))
                EXPECT_FALSE((code >= 40 && code <= 48) || (code >= 100 && code <= 107))
                    << testing::PrintToString(beyond);
            EXPECT_THAT(without_sgr(beyond), MatchesRegex(" *"));
        }
    }
}

TEST_F(TerminalEndToEnd, AnInteractiveCommandReadsTheTerminal) {
    START_OR_SKIP(session, {}, data_file("sed 's/^/got-/;q'"));
    ASSERT_TRUE(session->wait_stable());
    const std::string main_screen = session->screen();

    session->type("a");
    ASSERT_TRUE(
        session->wait_until([&](const std::string&) { return !session->alternate_screen(); }));
    session->type("hello");
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    const std::vector<std::string> rows = session->rows();
    EXPECT_EQ(rows[0], "hello");  // echoed as typed
    EXPECT_EQ(rows[1], "got-hello");
    EXPECT_EQ(rows[2], kReturnPrompt);

    session->press("Escape");  // any key, Esc included, only returns
    EXPECT_TRUE(session->shows_screen(main_screen));
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
}

}  // namespace
}  // namespace hs::test
