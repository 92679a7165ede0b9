#include "platform/terminal/layout.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hs
