// Test support: reading what tmux's capture-pane -e gives back, the pane's
// text with the SGR escapes (ESC [ ... m) that set its colours and
// attributes, so the end-to-end tests can check the colours a terminal
// really shows.
#pragma once

#include <string>
#include <vector>

namespace hs::test {

// The rows of a capture, one string each, without their line ends.
std::vector<std::string> capture_rows(const std::string& capture);

// The SGR parameters a row of a capture holds, in order.
std::vector<int> sgr_codes(const std::string& row);
bool has_code(const std::vector<int>& codes, int code);

// A row of a capture without its SGR escapes and without the shift-in (SI)
// that ends a run of line-drawing cells; the shift-out (SO) that starts one
// stays.
std::string without_sgr(const std::string& row);

// The cells of a capture as colour runs per row, in the form of the screen
// model's row_colours(): "70x18" is 18 cells of background 7 and text colour
// 0, in the program's colour numbers. Only the cells the capture holds (up
// to the last one that is not a plain blank) are counted.
std::vector<std::string> colour_runs(const std::string& capture);

}  // namespace hs::test
