// The / key. Keys come through the plain character read, not the key
// reader, so the information window keeps what it shows between keys and an
// extended key is two characters: its 0 ends a phase and its scan code is
// the first character of what follows.
#include "ops/colour_change.h"

#include <cstdint>

#include "screen/main_screen.h"

namespace hs {

namespace {

constexpr uint8_t kComma = 44;
constexpr uint8_t kPeriod = 46;

constexpr const char* kHeaderPrompt =
    "CHANGING HEADER COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND";
constexpr const char* kOptionPrompt =
    "CHANGING OPTION COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND";
constexpr const char* kComplete =
    "INTERFACE HEADER AND OPTION COLOR-CHANGING SEQUENCE IS NOW COMPLETE";

// One step forward, from the top of the range back to 0. A number outside
// the range (only a hand-edited data file holds one) also goes to 0, the
// start of the range.
int step(int colour, int max) {
    return colour >= 0 && colour < max ? colour + 1 : 0;
}

// The full redraw less its hiding of the cursor.
void redraw_in_new_colours(Context& ctx) {
    draw_frame(ctx.console, ctx.state);
    draw_directory_pane(ctx.console, ctx.store, ctx.state);
    draw_operation_pane(ctx.console, ctx.store, ctx.state);
    draw_page_indicator(ctx.console, ctx.state);
}

// Steps one pair of colours until a character other than the comma or the
// period comes; that character has no other effect.
void run_phase(Context& ctx, int& background, int& text) {
    for (;;) {
        const uint8_t c = ctx.keyboard.read_char();
        if (c == kComma)
            background = step(background, kBackgroundColorMax);
        else if (c == kPeriod)
            text = step(text, kTextColorMax);
        else
            return;
        redraw_in_new_colours(ctx);
    }
}

}  // namespace

void change_colours(Context& ctx) {
    ColorScheme& colours = ctx.state.colors;
    ctx.state.color_change_active = 1;
    ctx.console.write_text(kHeaderPrompt);
    run_phase(ctx, colours.header_background, colours.header_foreground);

    // Not cleared: the prompt covers the previous one, or the title text a
    // redraw left, exactly.
    select_information_window(ctx.console);
    ctx.console.write_text(kOptionPrompt);
    run_phase(ctx, colours.option_background, colours.option_foreground);

    ctx.state.color_change_active = 0;
    select_information_window(ctx.console);
    ctx.console.write_text(kComplete);
}

}  // namespace hs
