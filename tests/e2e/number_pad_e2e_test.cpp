// The number pad on each terminal type, in tmux, with the bytes each
// terminal sends for it (key_decoder_terminals_test.cpp says which sends
// what), before a command has run and after one: with Num Lock off the pad
// is the cursor block and its middle key, and never starts a command; with
// Num Lock on its digits are the operation keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

#define E "\x1b"

constexpr int kWaitMs = 5000;

// What one terminal sends for the pad's keys with Num Lock off, and for
// the key 8 with Num Lock on.
struct PadCase {
    const char* name;  // for the test's name
    const char* term;
    const char *up, *down, *left, *right, *home, *end, *page_up, *page_down;
    const char* middle;  // null where the terminal sends nothing for it
    const char *ins, *del;
    const char* eight;
};

const PadCase kCases[] = {
    {"xterm", "xterm-256color", E "OA", E "OB", E "OD", E "OC", E "OH", E "OF", E "[5~", E "[6~",
     E "OE", E "[2~", E "[3~", "8"},
    // xterm told not to send plain digits sends them as the keypad's finals
    {"xterm_numLock_false", "xterm-256color", E "OA", E "OB", E "OD", E "OC", E "OH", E "OF",
     E "[5~", E "[6~", E "[E", E "[2~", E "[3~", E "Ox"},
    {"st", "st-256color", E "Ox", E "Or", E "Ot", E "Ov", E "[1~", E "[4~", E "[5~", E "[6~",
     E "[E", E "[2~", E "[3~", "8"},
    {"rxvt_unicode", "rxvt-unicode-256color", E "Ox", E "Or", E "Ot", E "Ov", E "Ow", E "Oq",
     E "Oy", E "Os", E "Ou", E "Op", E "On", "8"},
    {"kitty", "xterm-kitty", E "OA", E "OB", E "OD", E "OC", E "OH", E "OF", E "[5~", E "[6~",
     E "OE", E "[2~", E "[3~", "8"},
    {"alacritty", "alacritty", E "OA", E "OB", E "OD", E "OC", E "OH", E "OF", E "[5~", E "[6~",
     nullptr, E "[2~", E "[3~", "8"},
    // the Linux console has no keypad mode in its description
    {"linux", "linux", E "[A", E "[B", E "[D", E "[C", E "[1~", E "[4~", E "[5~", E "[6~", E "[G",
     E "[2~", E "[3~", "8"},
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.name << " (TERM=" << c.term << ")";
}

class NumberPad : public ::testing::TestWithParam<PadCase> {
  protected:
    // Starts the program under this case's terminal type; why it cannot, or
    // an empty text once the main screen shows. Operation key 8 prints a
    // word of its own.
    std::string start() {
        const PadCase& c = GetParam();
        if (std::system((std::string("infocmp ") + c.term + " >/dev/null 2>&1").c_str()) != 0)
            return std::string("no terminfo entry for ") + c.term + " on this machine";
        write_file(drive_.file("hopper.dat"),
                   DataFileBuilder().contents(0, 34, "printf PAD-EIGHT").bytes());
        TmuxOptions options;
        options.term = c.term;
        options.env = {{"HOPSCOTTER_DRIVE_C", drive_.path()}, {"HOME", drive_.path()}};
        session_ = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        if (!session_->started()) return "tmux did not start";
        if (!session_->wait_for_text(kTitle, 20000))
            return "the program shows no main screen:\n" + session_->screen();
        return "";
    }

    // Each key of the pad with Num Lock off, and what it shows in row 1:
    // the arrows and the page keys step pages and switch panes, Del is a
    // key the main screen does not own, the middle key clears the message,
    // Ins asks for a drive, which Del does not answer.
    void press_the_pad_with_num_lock_off() {
        const PadCase& c = GetParam();
        const struct {
            const char* key;
            const char* bytes;
            const char* message;
            const char* indicator;
        } steps[] = {
            {"Up", c.up, "DIRECTORY KEYS  10- 18", "1 < 0"},
            {"Right", c.right, "OPERATION PANE ENABLED", "1 > 0"},
            {"Down", c.down, "OPERATION KEYS 325-360", "1 > 9"},
            {"Left", c.left, "DIRECTORY PANE ENABLED", "1 < 9"},
            {"PgDn", c.page_down, "DIRECTORY KEYS   1-  9", "0 < 9"},
            {"End", c.end, "OPERATION PANE ENABLED", "0 > 9"},
            {"PgUp", c.page_up, "OPERATION KEYS   1- 36", "0 > 0"},
            {"Home", c.home, "DIRECTORY PANE ENABLED", "0 < 0"},
            {"Del", c.del, "INVALID KEYPRESS", "0 < 0"},
            {"5", c.middle, "", "0 < 0"},
            {"Ins", c.ins, "ENTER NEW DRIVE>", "0 < 0"},
            {"Del at the prompt", c.del, "INVALID KEYPRESS", "0 < 0"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.key);
            if (step.bytes == nullptr) continue;
            session_->send_bytes(step.bytes);
            ASSERT_TRUE(session_->shows_row(1, row1(step.message, step.indicator), kWaitMs));
        }
    }

    TempDir drive_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_P(NumberPad, WithNumLockOffThePadIsTheCursorBlockAndWithItOnItsDigitsRunKeys) {
    if (const std::string why = start(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(session_->wait_stable());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "before a command" : "after a command");
        press_the_pad_with_num_lock_off();
        // Num Lock on: 8 is operation key 8, whose command runs.
        session_->send_bytes(GetParam().eight);
        ASSERT_TRUE(session_->wait_for_text(kReturnPrompt, kWaitMs)) << session_->screen();
        EXPECT_NE(session_->screen().find("PAD-EIGHT"), std::string::npos) << session_->screen();
        session_->send_bytes(GetParam().down);  // any key returns
        ASSERT_TRUE(session_->shows_row(1, row1(kTitle), kWaitMs));
    }
}

INSTANTIATE_TEST_SUITE_P(EachTerminal, NumberPad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hs::test
