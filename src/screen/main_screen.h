// The main screen: the frame with its title, header bars, key labels and
// legend; the directory and operation panes; the page indicator; and the
// formatted message output that every prompt and message goes through.
#pragma once

#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"
#include "store/key_store.h"

namespace hs {

// Each drawing takes only what it shows: the console it draws on, the keys
// and the interface state (for the colours, the pages and the title).
void draw_frame(Console& console, const InterfaceState& state);
void draw_directory_pane(Console& console, const KeyStore& store, const InterfaceState& state);
void draw_operation_pane(Console& console, const KeyStore& store, const InterfaceState& state);
void draw_page_indicator(Console& console, const InterfaceState& state);
// hide_cursor, then the frame, both panes and the page indicator.
void redraw_screen(Console& console, const KeyStore& store, const InterfaceState& state);
// Formats into a 150-byte buffer and writes it at the text position of the
// current window in the current colours.
void show_message(Console& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where the mouse acts on the main screen, for the main loop's key read: a
// click on a key's label or description presses that key (of the pages
// shown), a click on a pane's heading makes that pane active, and the wheel
// over a pane turns its page as Up and Down do with that pane active (a
// pane that is not active is made active first, as Home or End would).
// The table depends on the active pane alone.
void main_screen_click_targets(const InterfaceState& state, ClickTargets& targets);
// Where the mouse acts at a prompt that asks for a key: a click on a key's
// label or description gives that key, as on the main screen; the headings
// and the wheel give nothing, so that no page turns and no pane changes
// under the question.
void key_click_targets(ClickTargets& targets);

// The screen areas other parts of the program select.
void select_information_window(Console& console);  // row 1, columns 3-73
void select_report_area(Console& console);         // rows 1-2, columns 1-73

}  // namespace hs
