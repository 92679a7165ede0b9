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
struct CellColors {
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool reverse = false;
};
CellColors cell_colors(uint8_t attr, ColorDepth depth);

// The colour pair that holds (fg, bg), terminal colours. Pairs are numbered
// bg * n + fg + 1 where n is 16 or 8, when the terminal has that many pairs
// and one more; a terminal with exactly as many pairs as combinations gets
// white on black in pair 0 (see pair_zero_is_white_on_black) and black on
// black in the pair white on black would have had.
int color_pair_for(int fg, int bg, ColorDepth depth, int color_pairs);
// Whether color_pair_for uses pair 0, which then must be made white on black.
bool pair_zero_is_white_on_black(ColorDepth depth, int color_pairs);

}  // namespace hs
