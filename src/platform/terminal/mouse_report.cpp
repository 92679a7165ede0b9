#include "platform/terminal/mouse_report.h"

#include "platform/pc/console.h"
#include "platform/terminal/layout.h"

namespace hs {

namespace {

// The button code's bits: the low two the button (3 a release in the old
// form), then motion and the wheel; the modifiers (4, 8, 16) change nothing.
constexpr unsigned kButton = 3, kMotion = 32, kWheel = 64, kMoreButtons = 128;

}  // namespace

bool mouse_event_of(const MouseReport& report, int terminal_rows, MouseEvent& event) {
    event.row = console_row_at(report.row - 1, terminal_rows);
    event.col = report.col <= kScreenCols ? report.col : 0;
    if (event.row == 0 || event.col == 0 || (report.button & (kMotion | kMoreButtons)) != 0)
        return false;
    const unsigned button = report.button & kButton;
    if (report.button & kWheel) {
        if (button > 1) return false;  // sideways
        event.action = button == 0 ? MouseEvent::kWheelUp : MouseEvent::kWheelDown;
        return true;
    }
    if (button != 0 || report.release) return false;  // another button, or one let go
    event.action = MouseEvent::kClick;
    return true;
}

}  // namespace hs
