#include "platform/terminal_colors.h"

#include "platform/console.h"

namespace hs {

namespace {

// PC colour bits are blue 1, green 2, red 4; terminal colours red 1, green
// 2, blue 4. Bit 8 (bright) is the same in both.
constexpr int kTerminalColor[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int combinations(ColorDepth depth) {
    return depth == ColorDepth::kSixteen ? 8 * 16 : 8 * 8;
}

}  // namespace

int terminal_color(int pc_color) {
    return kTerminalColor[pc_color & 15];
}

ColorDepth choose_color_depth(bool has_colors, int colors, int color_pairs) {
    if (!has_colors) return ColorDepth::kMonochrome;
    // Sixteen colours with only 64 pairs fall through to the eight-colour test, so the chosen
    // depth has a pair for each combination.
    if (colors >= 16 && color_pairs >= combinations(ColorDepth::kSixteen))
        return ColorDepth::kSixteen;
    if (colors >= 8 && color_pairs >= combinations(ColorDepth::kEight)) return ColorDepth::kEight;
    return ColorDepth::kMonochrome;
}

CellColors cell_colors(uint8_t attr, ColorDepth depth) {
    const int text = attr_text(attr);
    const int background = attr_background(attr);
    CellColors out;
    switch (depth) {
        case ColorDepth::kSixteen:
            out.fg = terminal_color(text);
            out.bg = terminal_color(background);
            break;
        case ColorDepth::kEight:
            // Bright red, PC 12, becomes 12 & 7 = 4, terminal colour 1, in bold.
            out.fg = terminal_color(text & 7);
            out.bg = terminal_color(background);
            out.bold = text >= 8;
            break;
        case ColorDepth::kMonochrome:
            out.bold = text >= 8;
            out.reverse = background != 0;
            break;
    }
    return out;
}

bool pair_zero_is_white_on_black(ColorDepth depth, int color_pairs) {
    // With a depth from choose_color_depth, <= can only mean equal.
    return depth != ColorDepth::kMonochrome && color_pairs <= combinations(depth);
}

int color_pair_for(int fg, int bg, ColorDepth depth, int color_pairs) {
    if (depth == ColorDepth::kMonochrome) return 0;
    const int width = depth == ColorDepth::kSixteen ? 16 : 8;
    const int index = bg * width + fg;
    if (!pair_zero_is_white_on_black(depth, color_pairs)) return index + 1;
    constexpr int kWhiteOnBlack = 7;  // bg 0, fg 7
    if (index == kWhiteOnBlack) return 0;
    // Black on black takes the number white on black gave up, so pairs stay distinct and below
    // color_pairs.
    if (index == 0) return kWhiteOnBlack;
    return index;
}

}  // namespace hs
