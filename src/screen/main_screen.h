// The main screen: the frame with its title, header bars, key labels and
// legend; the directory and operation panes; the page indicator; and the
// formatted message output that every prompt and message goes through.
#pragma once

#include "store/context.h"

namespace hs {

void draw_frame(Context& ctx);
void draw_directory_pane(Context& ctx);
void draw_operation_pane(Context& ctx);
void draw_page_indicator(Context& ctx);
// hide_cursor, then the frame, both panes and the page indicator.
void redraw_screen(Context& ctx);
// Formats into a 150-byte buffer and writes it at the text position of the
// current window in the current colours.
void show_message(Context& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The screen areas other parts of the program select.
void select_information_window(Context& ctx);  // row 1, columns 3-73
void select_report_area(Context& ctx);         // rows 1-2, columns 1-73
void select_full_screen(Context& ctx);         // rows 1-25, columns 1-80

}  // namespace hs
