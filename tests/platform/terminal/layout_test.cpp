#include "platform/terminal/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hs {
namespace {

TEST(TerminalLayout, TwentyFourRowsLeaveOutRowTwoAndMoreRowsShowAll) {
    const struct {
        int console_row, terminal_rows, shown_at;
    } cases[] = {
        {1, 25, 0}, {2, 25, 1},  {25, 25, 24}, {25, 50, 24}, {2, 26, 1},
        {1, 24, 0}, {2, 24, -1}, {3, 24, 1},   {25, 24, 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_row_of(c.console_row, c.terminal_rows), c.shown_at)
            << "row " << c.console_row << " of " << c.terminal_rows;
    EXPECT_TRUE(terminal_fits(24, 80));
    EXPECT_FALSE(terminal_fits(23, 200));
    EXPECT_FALSE(terminal_fits(60, 79));
}

// The notice, in the middle, broken at blanks where the terminal is too
// narrow for it, and only as many lines as the terminal has rows.
TEST(TerminalLayout, TheNoticeIsInTheMiddleInLinesThatFit) {
    const struct {
        int rows, cols;
        std::vector<std::string> lines;  // "row,col:text"
    } cases[] = {
        {10, 79, {"4,17:HOPSCOTTER needs a terminal of at least 80x24"}},
        {5, 30, {"1,0:HOPSCOTTER needs a terminal of", "2,8:at least 80x24"}},
        {1, 30, {"0,0:HOPSCOTTER needs a terminal of"}},
        // A word wider than the terminal is cut; the last line finds no row.
        {6, 8, {"0,0:HOPSCOTT", "1,0:ER needs", "2,3:a", "3,0:terminal", "4,1:of at", "5,1:least"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        NoticeLine lines[kNoticeLinesMax];
        const int count = place_notice(c.rows, c.cols, lines);
        std::vector<std::string> placed;
        for (int i = 0; i < count; ++i)
            placed.push_back(std::to_string(lines[i].row) + "," + std::to_string(lines[i].col) +
                             ":" + std::string(lines[i].text, lines[i].length));
        EXPECT_EQ(placed, c.lines);
    }
}

}  // namespace
}  // namespace hs
