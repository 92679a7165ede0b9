// Test support: the expected texts of the main screen's rows, built the one
// way every test file compares them, so that the tests of each key read as
// their screens and not as string arithmetic. The main screen's frame and
// legend are written out here once: every expected main screen starts from
// empty_main_screen(), with the keys' descriptions put in by with_keys().
// The rows and screens are in the form of support/screen_form.h, which the
// screen model (Session) and a tmux pane (TmuxSession) both give.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace hs::test {

// The program's own texts that tests of many keys wait for: the title in the
// information window, the prompt after a command, and the notice of a
// terminal too small.
inline constexpr const char* kTitle =
    "HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (PRESS PLUS FOR HELP)";
inline constexpr const char* kReturnPrompt = "<< PRESS ANY KEY TO RETURN >>";
inline constexpr const char* kNotice = "HOPSCOTTER needs a terminal of at least 80x24";

// The screen a data file failure waits on: its message alone in row 13,
// from column 21, on a cleared screen.
std::string failure_screen();

// The main screen of a data file whose keys are all empty, row 1 showing
// the title, each row without its trailing blanks and ending in '\n'. The
// help screens (support/help_pages.h) stand over it.
std::string empty_main_screen();

// Row 1 as the information window (from column 3) and the page indicator
// (from column 74) share it.
std::string row1(const std::string& message, const std::string& indicator = "0 < 0");

// A prompt followed by the line editor's field of that many places: the
// text typed so far, then an underscore for each free place.
std::string field(const std::string& prompt, const std::string& typed, size_t places);

// The screen with row 1 replaced by first_row (as row1() gives it).
std::string screen_with(const std::string& screen, const std::string& first_row);
// The screen with row 1 showing the message and the indicator.
std::string with_row1(const std::string& screen, const std::string& message,
                      const std::string& indicator = "0 < 0");

// The screen with whole rows, numbered 1-25, replaced; each new row is taken
// without its trailing blanks, as a row reads.
std::string with_rows(const std::string& screen,
                      const std::vector<std::pair<int, std::string>>& rows);

// Descriptions on the main screen, each named by the label of its key as
// the screen shows it without the bracket: "F1"-"F9" for the directory
// keys, "A"-"Z" and "0"-"9" for the operation keys.
using KeyTexts = std::vector<std::pair<std::string, std::string>>;

// The main screen with the description field of each key named (the 20
// places two after its label) showing its text, and an empty text clearing
// it. A label the screen does not show, or a text too long for the field,
// fails the test: the expected screen would be wrong.
std::string with_keys(const std::string& screen, const KeyTexts& keys);

}  // namespace hs::test
