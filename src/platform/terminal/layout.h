// Where the 80x25 console sits on a terminal of any size: in the top-left
// corner. A terminal of 24 rows leaves out console row 2, which the program
// keeps blank on every screen; a smaller terminal shows a notice instead.
#pragma once

#include "platform/pc/console.h"

namespace hs {

constexpr int kTerminalMinRows = 24;
constexpr int kTerminalMinCols = 80;
constexpr const char kTooSmallNotice[] = "HOPSCOTTER needs a terminal of at least 80x24";

inline bool terminal_fits(int rows, int cols) {
    return rows >= kTerminalMinRows && cols >= kTerminalMinCols;
}

// A line of the notice and where it goes on the terminal (0-based).
struct NoticeLine {
    const char* text;
    int length;
    int row, col;
};
constexpr int kNoticeLinesMax = 8;

// The notice in the middle of a terminal of rows x cols, broken at blanks
// into lines that fit its width (a word wider than the terminal is cut);
// the lines that fit its height, into out. Gives how many.
int place_notice(int rows, int cols, NoticeLine out[kNoticeLinesMax]);

// The terminal row (0-based) that shows console row 1-25 on a terminal of
// that many rows (at least 24), or -1 when the row is left out.
inline int terminal_row_of(int console_row, int terminal_rows) {
    if (terminal_rows > kTerminalMinRows) return console_row - 1;
    if (console_row == 1) return 0;
    if (console_row == 2) return -1;
    return console_row - 2;
}

// The other way round: the console row 1-25 that terminal row (0-based)
// shows, or 0 for a row that shows none (below the console, or a terminal
// too small to show it).
inline int console_row_at(int terminal_row, int terminal_rows) {
    if (terminal_rows < kTerminalMinRows || terminal_row < 0) return 0;
    const int row =
        terminal_rows > kTerminalMinRows || terminal_row == 0 ? terminal_row + 1 : terminal_row + 2;
    return row <= kScreenRows ? row : 0;
}

}  // namespace hs
