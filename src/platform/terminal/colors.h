// How the console's colours appear on a terminal. The console speaks in PC
// colours (text 0-15, background 0-7, in the PC's blue-green-red bit order);
// terminals number the same colours red-green-blue and come with 16, 8 or no
// colours at all, and with a limited number of colour pairs.
#pragma once

#include <cstdint>

namespace hs {

// What the terminal can show, as the backend uses it.
enum class ColorDepth : uint8_t {
    kMonochrome,  // attributes only
    kEight,       // 8 colours; bright text colours are their dark colour in bold
    kSixteen,     // 16 text colours
};

// The terminal colour that shows PC colour 0-15.
int terminal_color(int pc_color);

// The depth the backend works in, given what the terminal reports: 16
// colours need 128 colour pairs, 8 colours need 64, else no colours.
ColorDepth choose_color_depth(bool has_colors, int colors, int color_pairs);

// How one cell's attribute shows: terminal colours (when the depth has
// colours) and the attributes that stand in for what the colours cannot say.
// A blank cell shows a space instead of its character.
struct CellColors {
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool reverse = false;
    bool dim = false;
    bool blank = false;
};
// color_pairs is how many pairs the terminal has. Pair 0 is never the
// model's: it stays the terminal's own colours, which show outside the
// 80x25 area. A terminal with no pair to spare beyond the combinations the
// depth needs (64 for 8 colours, 128 for 16) loses black on black: its
// cells show as blanks in light grey on black, which looks the same, and
// dark grey on black (black in bold on 8 colours) as dim light grey.
CellColors cell_colors(uint8_t attr, ColorDepth depth, int color_pairs);

// The colour pair that holds (fg, bg), terminal colours as cell_colors
// gives them: bg * n + fg where n is 16 or 8, plus 1 when the terminal has
// a pair for every combination besides pair 0.
int color_pair_for(int fg, int bg, ColorDepth depth, int color_pairs);

}  // namespace hs
