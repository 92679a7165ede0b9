#include "platform/terminal/colors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "platform/pc/console.h"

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
        int pairs;
        int fg, bg;
        bool bold, reverse, dim, blank;
    } cases[] = {
        // yellow (14) on blue (1)
        {1, 14, ColorDepth::kSixteen, 65536, 11, 4, false, false, false, false},
        {1, 14, ColorDepth::kEight, 64, 3, 4, true, false, false, false},
        {1, 14, ColorDepth::kMonochrome, 0, 0, 0, true, true, false, false},
        // black on light grey, the header bars' default
        {7, 0, ColorDepth::kSixteen, 65536, 0, 7, false, false, false, false},
        {7, 0, ColorDepth::kEight, 64, 0, 7, false, false, false, false},
        {7, 0, ColorDepth::kMonochrome, 0, 0, 0, false, true, false, false},
        // light grey on black, the default text
        {0, 7, ColorDepth::kEight, 64, 7, 0, false, false, false, false},
        {0, 7, ColorDepth::kMonochrome, 0, 0, 0, false, false, false, false},
        // dark grey (8) is black in bold on 8 colours
        {0, 8, ColorDepth::kEight, 256, 0, 0, true, false, false, false},
        {0, 8, ColorDepth::kSixteen, 128, 8, 0, false, false, false, false},
        // red (4) and cyan (3) trade places with blue and yellow
        {4, 3, ColorDepth::kSixteen, 65536, 6, 1, false, false, false, false},
        // black on black with no pair to spare: blanks in light grey on
        // black, and dark grey on black dim light grey
        {0, 0, ColorDepth::kSixteen, 128, 7, 0, false, false, false, true},
        {0, 0, ColorDepth::kEight, 64, 7, 0, false, false, false, true},
        {0, 8, ColorDepth::kEight, 64, 7, 0, false, false, true, false},
        {0, 0, ColorDepth::kSixteen, 129, 0, 0, false, false, false, false},
        {0, 0, ColorDepth::kEight, 65, 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        const CellColors got = cell_colors(make_attr(c.background, c.text), c.depth, c.pairs);
        SCOPED_TRACE(testing::Message()
                     << "text " << c.text << " on " << c.background << ", depth "
                     << static_cast<int>(c.depth) << ", " << c.pairs << " pairs");
        if (c.depth != ColorDepth::kMonochrome) {
            EXPECT_EQ(got.fg, c.fg);
            EXPECT_EQ(got.bg, c.bg);
        }
        EXPECT_EQ(got.bold, c.bold);
        EXPECT_EQ(got.reverse, c.reverse);
        EXPECT_EQ(got.dim, c.dim);
        EXPECT_EQ(got.blank, c.blank);
    }
}

// Every combination of colours the depth shows gets a pair of its own that
// the terminal has. Pair 0 is never one of them: it keeps the terminal's own
// colours for the cells beyond the model.
TEST(TerminalColors, EveryColourCombinationGetsAPairOfItsOwnAndPairZeroStaysTheTerminals) {
    struct Case {
        ColorDepth depth;
        int pairs;
    } cases[] = {
        {ColorDepth::kSixteen, 65536}, {ColorDepth::kSixteen, 256}, {ColorDepth::kSixteen, 128},
        {ColorDepth::kEight, 64},      {ColorDepth::kEight, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.depth) << " with " << c.pairs);
        const int texts = c.depth == ColorDepth::kSixteen ? 16 : 8;
        std::map<std::pair<int, int>, int> pair_of;  // (fg, bg) as shown
        for (int background = 0; background < 8; ++background) {
            for (int text = 0; text < 16; ++text) {
                const CellColors shown = cell_colors(make_attr(background, text), c.depth, c.pairs);
                const int pair = color_pair_for(shown.fg, shown.bg, c.depth, c.pairs);
                EXPECT_GT(pair, 0) << "text " << text << " on " << background;
                EXPECT_LT(pair, c.pairs);
                pair_of[{shown.fg, shown.bg}] = pair;
            }
        }
        std::set<int> used;
        for (const auto& [colours, pair] : pair_of)
            EXPECT_TRUE(used.insert(pair).second) << colours.first << " on " << colours.second;
        const bool black_on_black = c.pairs > 8 * texts;
        EXPECT_EQ(pair_of.size(), static_cast<size_t>(8 * texts - (black_on_black ? 0 : 1)));
    }
}

}  // namespace
}  // namespace hs
