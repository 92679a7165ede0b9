// A mouse report of the terminal as an event on the 80x25 console: the
// terminal's cell turned into the console's (layout.h), and of the buttons
// only what the program uses.
#pragma once

#include "platform/pc/key_wait.h"
#include "platform/terminal/key_decoder.h"

namespace hs {

// The event the report stands for on a terminal of terminal_rows rows that
// shows the console (0 while it is too small to): a press of the first
// button is a click, the wheel turned up or down is kWheelUp or kWheelDown.
// False for what means nothing: a release, another button, a drag or other
// motion, the wheel turned sideways, or a cell the console does not show.
bool mouse_event_of(const MouseReport& report, int terminal_rows, MouseEvent& event);

}  // namespace hs
