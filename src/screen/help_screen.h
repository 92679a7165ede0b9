// The online help behind the + key: six pages over the middle of the main
// screen, one keystroke each, then the main screen again.
#pragma once

#include "store/context.h"

namespace hs {

// Writes the help title into the current (information) window, shows the six
// pages in rows 3-22 in the header colours, waiting for one plain character
// after each, and ends with redraw_screen. No key leaves early; an extended
// key counts as two characters.
void show_help(Context& ctx);

}  // namespace hs
