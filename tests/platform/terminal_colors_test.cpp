#include "platform/terminal_colors.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/console.h"

namespace hs {
namespace {

TEST(TerminalColors, PcColoursBecomeTerminalColoursWithRedAndBlueSwapped) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_color(pc), expected[pc]) << pc;
}

TEST(TerminalColors, TheDepthFollowsWhatTheTerminalCanDo) {
    struct Case {
        bool has_colors;
        int colors, pairs;
        ColorDepth depth;
    } cases[] = {
        {true, 256, 65536, ColorDepth::kSixteen},  // xterm-256color
        {true, 16, 256, ColorDepth::kSixteen},     // xterm-16color
        {true, 16, 128, ColorDepth::kSixteen},     // just enough pairs for 8 x 16
        {true, 16, 64, ColorDepth::kEight},        // too few pairs for bright text colours
        {true, 8, 64, ColorDepth::kEight},         // xterm, linux, screen
        {true, 8, 32, ColorDepth::kMonochrome},    // too few pairs for any colours
        {false, 0, 0, ColorDepth::kMonochrome},    // vt100
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_color_depth(c.has_colors, c.colors, c.pairs), c.depth)
            << c.colors << " colours, " << c.pairs << " pairs";
}

TEST(TerminalColors, EachDepthShowsTheAttributeItsOwnWay) {
    struct Case {
        int background, text;
        ColorDepth depth;
        int fg, bg;
        bool bold, reverse;
    } cases[] = {
        // yellow (14) on blue (1)
        {1, 14, ColorDepth::kSixteen, 11, 4, false, false},
        {1, 14, ColorDepth::kEight, 3, 4, true, false},
        {1, 14, ColorDepth::kMonochrome, 0, 0, true, true},
        // black on light grey, the header bars' default
        {7, 0, ColorDepth::kSixteen, 0, 7, false, false},
        {7, 0, ColorDepth::kEight, 0, 7, false, false},
        {7, 0, ColorDepth::kMonochrome, 0, 0, false, true},
        // light grey on black, the default text
        {0, 7, ColorDepth::kMonochrome, 0, 0, false, false},
        // dark grey (8) is black in bold on 8 colours
        {0, 8, ColorDepth::kEight, 0, 0, true, false},
        {0, 8, ColorDepth::kSixteen, 8, 0, false, false},
        // red (4) and cyan (3) trade places with blue and yellow
        {4, 3, ColorDepth::kSixteen, 6, 1, false, false},
    };
    for (const Case& c : cases) {
        const CellColors got = cell_colors(make_attr(c.background, c.text), c.depth);
        SCOPED_TRACE(testing::Message() << "text " << c.text << " on " << c.background << ", depth "
                                        << static_cast<int>(c.depth));
        if (c.depth != ColorDepth::kMonochrome) {
            EXPECT_EQ(got.fg, c.fg);
            EXPECT_EQ(got.bg, c.bg);
        }
        EXPECT_EQ(got.bold, c.bold);
        EXPECT_EQ(got.reverse, c.reverse);
    }
}

// Every combination of colours the depth can show gets a pair of its own
// that the terminal has; pair 0, which curses does not let us define, is
// used only for white on black and only when it has been made that.
TEST(TerminalColors, EveryColourCombinationGetsAPairOfItsOwn) {
    struct Case {
        ColorDepth depth;
        int pairs;
    } cases[] = {
        {ColorDepth::kSixteen, 65536}, {ColorDepth::kSixteen, 256}, {ColorDepth::kSixteen, 128},
        {ColorDepth::kEight, 64},      {ColorDepth::kEight, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.depth) << " with " << c.pairs);
        const int fgs = c.depth == ColorDepth::kSixteen ? 16 : 8;
        const bool zero = pair_zero_is_white_on_black(c.depth, c.pairs);
        std::set<int> used;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < fgs; ++fg) {
                const int pair = color_pair_for(fg, bg, c.depth, c.pairs);
                EXPECT_GE(pair, 0);
                EXPECT_LT(pair, c.pairs);
                EXPECT_TRUE(used.insert(pair).second) << "fg " << fg << " bg " << bg;
                if (pair == 0) {
                    EXPECT_TRUE(zero && fg == 7 && bg == 0);
                }
                if (!zero) {
                    EXPECT_EQ(pair, bg * fgs + fg + 1);
                }
            }
        }
    }
    EXPECT_FALSE(pair_zero_is_white_on_black(ColorDepth::kSixteen, 256));
    EXPECT_TRUE(pair_zero_is_white_on_black(ColorDepth::kEight, 64));
}

}  // namespace
}  // namespace hs
