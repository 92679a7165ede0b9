#include "screen/help_screen.h"

#include "screen/help_text.h"
#include "screen/main_screen.h"

namespace hs {

void show_help(Context& ctx) {
    Console& console = ctx.console;
    // The key reader has just cleared the information window and left it
    // current, in the option colours: the title goes there.
    console.write_text(kHelpTitle);

    console.select_background_color(ctx.state.colors.header_background);
    console.select_text_color(ctx.state.colors.header_foreground);
    // Rows 3-22 cover the header bars and both panes; row 1, row 2 and the
    // legend in rows 23-25 stay in view.
    console.select_window(3, 1, 22, kHelpLineWidth);
    console.clear_window();

    for (int page = 0; page < kHelpPages; ++page) {
        // Each full-width line moves the text position on to the next row by
        // itself; the shorter closing separator keeps the window from scrolling.
        for (int line = 0; line < kHelpPageLines; ++line) console.write_text(help_line(page, line));
        // One plain character per page: an extended key is two of them and so
        // turns two pages, and its scan code may be left for the next read.
        ctx.keyboard.read_char();
        if (page + 1 < kHelpPages) console.clear_window();
    }
    redraw_screen(ctx.console, ctx.store, ctx.state);
}

}  // namespace hs
