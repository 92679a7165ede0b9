// Test support: the one form in which every test reads a screen, the model
// in process and a terminal pane alike. A row is its glyphs in UTF-8 with
// the trailing blanks removed and no line end; a screen is its rows, each
// followed by a line end. Both forms of a row compare with the texts that
// support/screens.h builds.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/console.h"

namespace hs::test {

// Every byte as the code page 437 glyph it shows, control bytes included,
// in UTF-8.
std::string glyphs(const std::string& cp437);

// One row (1-25) of the model. Only the space counts as a blank at its end,
// not the bytes that merely show as one (0 and 255), so that a stray byte
// at a row's end shows.
std::string row_text(const Console& console, int row);
// The 25 rows of the model.
std::string screen_text(const Console& console);
// Rows joined into a screen: each followed by a line end.
std::string joined_rows(const std::vector<std::string>& rows);

// The colours of one row as runs: "70x18 07x62" is 18 cells of background 7
// with text colour 0, then 62 cells of background 0 with text colour 7.
std::string row_colours(const Console& console, int row);

}  // namespace hs::test
