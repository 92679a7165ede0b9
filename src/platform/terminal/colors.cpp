/*
 * Turns a PC attribute into terminal colours, attributes and a pair number. The depth is chosen
 * first; cell_colors and color_pair_for then need the same depth and pair count, so that they
 * agree on whether pair 0 must be avoided.
 */
#include "platform/terminal/colors.h"

#include "platform/pc/console.h"

namespace hs {

namespace {

// PC colour bits are blue 1, green 2, red 4; terminal colours red 1, green
// 2, blue 4. Bit 8 (bright) is the same in both.
constexpr int kTerminalColor[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int combinations(ColorDepth depth) {
    return depth == ColorDepth::kSixteen ? 8 * 16 : 8 * 8;
}

// Whether pairs 1 up hold every combination the depth needs.
bool pair_for_every_combination(ColorDepth depth, int color_pairs) {
    // Strictly more, since pair 0 does not count: 64 pairs leave 1 to 63, one short of the 64
    // combinations.
    return color_pairs > combinations(depth);
}

}  // namespace

int terminal_color(int pc_color) {
    return kTerminalColor[pc_color & 15];
}

ColorDepth choose_color_depth(bool has_colors, int colors, int color_pairs) {
    if (!has_colors) return ColorDepth::kMonochrome;
    if (colors >= 16 && color_pairs >= combinations(ColorDepth::kSixteen))
        return ColorDepth::kSixteen;
    if (colors >= 8 && color_pairs >= combinations(ColorDepth::kEight)) return ColorDepth::kEight;
    return ColorDepth::kMonochrome;
}

CellColors cell_colors(uint8_t attr, ColorDepth depth, int color_pairs) {
    const int text = attr_text(attr);
    const int background = attr_background(attr);
    CellColors out;
    switch (depth) {
        case ColorDepth::kSixteen:
            out.fg = terminal_color(text);
            out.bg = terminal_color(background);
            break;
        case ColorDepth::kEight:
            // PC colour 12 becomes 12 & 7 = 4, which is terminal colour 1, in bold.
            out.fg = terminal_color(text & 7);
            out.bg = terminal_color(background);
            out.bold = text >= 8;
            break;
        case ColorDepth::kMonochrome:
            out.bold = text >= 8;
            out.reverse = background != 0;
            return out;
    }
    // Black on black has index 0, which would be pair 0 here. Light grey takes index 7 instead,
    // and bold, set at eight colours alone, tells dark grey from black.
    if (out.fg == 0 && out.bg == 0 && !pair_for_every_combination(depth, color_pairs)) {
        constexpr int kLightGrey = 7;
        out.fg = kLightGrey;
        out.dim = out.bold;
        out.blank = !out.bold;
        out.bold = false;
    }
    return out;
}

int color_pair_for(int fg, int bg, ColorDepth depth, int color_pairs) {
    if (depth == ColorDepth::kMonochrome) return 0;
    const int width = depth == ColorDepth::kSixteen ? 16 : 8;
    // At eight colours, fg 1 on bg 4 gives 4 * 8 + 1 = 33, or pair 34 with a pair to spare.
    const int index = bg * width + fg;
    return pair_for_every_combination(depth, color_pairs) ? index + 1 : index;
}

}  // namespace hs
