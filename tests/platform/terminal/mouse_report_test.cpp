// What a terminal's mouse report means on the console.
#include "platform/terminal/mouse_report.h"

#include <gtest/gtest.h>

namespace hs {
namespace {

constexpr MouseEvent::Action kClick = MouseEvent::kClick, kUp = MouseEvent::kWheelUp,
                             kDown = MouseEvent::kWheelDown;

TEST(MouseReport, PressesAndTheWheelOnTheConsoleAreEventsNothingElseIs) {
    const struct {
        const char* what;
        MouseReport report;  // button, column, row (from 1), released
        int terminal_rows;
        bool event;
        MouseEvent::Action action;
        int row, col;
    } cases[] = {
        {"a press", {0, 5, 10}, 25, true, kClick, 10, 5},
        {"with Shift, Alt and Ctrl", {4 | 8 | 16, 5, 10}, 25, true, kClick, 10, 5},
        {"the corners", {0, 1, 1}, 25, true, kClick, 1, 1},
        {"the last cell", {0, 80, 25}, 25, true, kClick, 25, 80},
        {"a taller terminal", {0, 80, 25}, 50, true, kClick, 25, 80},
        {"24 rows: the first row", {0, 3, 1}, 24, true, kClick, 1, 3},
        {"24 rows: console row 2 is left out", {0, 3, 2}, 24, true, kClick, 3, 3},
        {"24 rows: the last row", {0, 3, 24}, 24, true, kClick, 25, 3},
        {"the wheel up", {64, 40, 20}, 25, true, kUp, 20, 40},
        {"the wheel down", {65, 40, 20}, 25, true, kDown, 20, 40},
        {"the wheel with Ctrl", {64 | 16, 40, 20}, 25, true, kUp, 20, 40},
        {"released (SGR form)", {0, 5, 10, true}, 25, false, kClick, 10, 5},
        {"released (old form)", {3, 5, 10}, 25, false, kClick, 10, 5},
        {"the middle button", {1, 5, 10}, 25, false, kClick, 10, 5},
        {"the right button", {2, 5, 10}, 25, false, kClick, 10, 5},
        {"a drag", {32, 5, 10}, 25, false, kClick, 10, 5},
        {"the wheel sideways", {66, 5, 10}, 25, false, kClick, 10, 5},
        {"buttons 8 and up", {128, 5, 10}, 25, false, kClick, 10, 5},
        {"beyond column 80", {0, 81, 10}, 25, false, kClick, 10, 0},
        {"below row 25", {0, 5, 26}, 30, false, kClick, 0, 5},
        {"column 0", {0, 0, 10}, 25, false, kClick, 10, 0},
        {"row 0", {0, 5, 0}, 25, false, kClick, 0, 5},
        {"a terminal too small to show the console", {0, 5, 10}, 0, false, kClick, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseEvent event;
        ASSERT_EQ(mouse_event_of(c.report, c.terminal_rows, event), c.event);
        if (!c.event) continue;
        EXPECT_EQ(event.action, c.action);
        EXPECT_EQ(event.row, c.row);
        EXPECT_EQ(event.col, c.col);
    }
}

}  // namespace
}  // namespace hs
