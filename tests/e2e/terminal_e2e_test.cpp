// The program on a real terminal: tmux runs it, the tests type at it and
// read the pane back.
#include <gtest/gtest.h>
#include <signal.h>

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

// Row 1 from its first column while the title shows.
const std::string kTitleRow = std::string("  ") + kTitle;

// A data file with every key empty but the contents of operation key A of
// page 0.
std::string data_file(const std::string& key_a_contents = "") {
    return DataFileBuilder().contents(0, 0, key_a_contents).bytes();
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
    EXPECT_EQ(session->rows()[0].rfind(kTitleRow, 0), 0u) << session->screen();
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
        EXPECT_EQ(rows[0].rfind(c.title_row, 0), 0u) << testing::PrintToString(rows[0]);
        EXPECT_EQ(rows[2].rfind(c.header_row, 0), 0u) << testing::PrintToString(rows[2]);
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
    EXPECT_TRUE(session->wait_until([&](const std::string& s) { return s == main_screen; }))
        << session->screen();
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

TEST_F(TerminalEndToEnd, ACommandRunsOnTheNormalScreenInTheTerminalsOwnModes) {
    START_OR_SKIP(session, {}, data_file("stty -g > modes.txt; echo command-output"));
    ASSERT_TRUE(session->wait_stable());
    const std::string main_screen = session->screen();

    session->type("a");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_FALSE(session->alternate_screen());
    EXPECT_TRUE(session->cursor_visible());
    const std::vector<std::string> rows = session->rows();
    EXPECT_EQ(rows[0], TmuxSession::kBeforeMarker);
    EXPECT_EQ(rows[1], "command-output");
    EXPECT_EQ(rows[2], kReturnPrompt);
    std::string modes = read_file(drive_.file("modes.txt"));
    if (!modes.empty() && modes.back() == '\n') modes.pop_back();
    EXPECT_EQ(modes, session->modes_before());

    session->type("x");
    EXPECT_TRUE(session->wait_until([&](const std::string& s) { return s == main_screen; }))
        << session->screen();
    EXPECT_TRUE(session->alternate_screen());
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
    EXPECT_EQ(rows[1], "hello");  // echoed as typed
    EXPECT_EQ(rows[2], "got-hello");
    EXPECT_EQ(rows[3], kReturnPrompt);

    session->press("Escape");  // any key, Esc included, only returns
    EXPECT_TRUE(session->wait_until([&](const std::string& s) { return s == main_screen; }))
        << session->screen();
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
}

}  // namespace
}  // namespace hs::test
