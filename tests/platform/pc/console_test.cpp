#include "platform/pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_form.h"

namespace hs {
namespace {

using test::row_colours;
using test::row_text;

TEST(Console, WriteTextWrapsAtTheWindowsRightEdgeAndScrollsTheWindowAlone) {
    Console con;
    con.select_window(1, 1, 25, 80);
    con.write_text("outside row 1");
    con.select_window(10, 11, 11, 14);  // 2 rows of 4 columns
    con.write_text("abcdefghij");       // fills both rows, then scrolls once
    EXPECT_EQ(row_text(con, 10), std::string(10, ' ') + "efgh");
    EXPECT_EQ(row_text(con, 11), std::string(10, ' ') + "ij");
    EXPECT_EQ(row_text(con, 1), "outside row 1");
    EXPECT_EQ(con.cursor_row(), 11);
    EXPECT_EQ(con.cursor_col(), 13);
}

TEST(Console, ACharacterInTheLastColumnMovesOnAtOnce) {
    Console con;
    con.select_window(3, 1, 4, 80);
    con.write_text(std::string(80, 'x').c_str());
    EXPECT_EQ(con.cursor_row(), 4);
    EXPECT_EQ(con.cursor_col(), 1);
    // Eighty more in the last row scroll the window at once.
    con.write_text(std::string(80, 'y').c_str());
    EXPECT_EQ(row_text(con, 3), std::string(80, 'y'));
    EXPECT_EQ(row_text(con, 4), "");
    EXPECT_EQ(con.cursor_row(), 4);
}

TEST(Console, LineFeedAndCarriageReturnInWriteText) {
    Console con;
    con.select_window(5, 10, 7, 30);
    con.write_text("one\ntwo\rT");
    EXPECT_EQ(row_text(con, 5), std::string(9, ' ') + "one");
    EXPECT_EQ(row_text(con, 6), std::string(9, ' ') + "Two");
    EXPECT_EQ(con.cursor_col(), 11);
    con.write_text("\n\nlast");  // the second line feed scrolls the window
    EXPECT_EQ(row_text(con, 5), std::string(9, ' ') + "Two");
    EXPECT_EQ(row_text(con, 6), "");
    EXPECT_EQ(row_text(con, 7), std::string(9, ' ') + "last");
}

TEST(Console, ClearsFillWithTheCurrentBackground) {
    Console con;
    con.select_background_color(1);
    con.select_text_color(14);
    con.select_window(2, 2, 3, 5);
    con.clear_window();
    EXPECT_EQ(row_colours(con, 2), "07x1 1Ex4 07x75");
    EXPECT_EQ(con.cursor_row(), 2);
    EXPECT_EQ(con.cursor_col(), 2);
    con.select_background_color(4);
    con.clear_whole_screen();
    EXPECT_EQ(row_colours(con, 25), "4Ex80");
    EXPECT_EQ(con.cursor_row(), 2);  // the window's corner, not the screen's
    EXPECT_EQ(con.cursor_col(), 2);
}

TEST(Console, WriteCharIgnoresTheWindowAndKeepsCellColours) {
    Console con;
    con.select_background_color(2);
    con.select_window(1, 1, 1, 10);
    con.clear_window();
    con.select_background_color(5);
    con.write_char('a');
    EXPECT_EQ(row_colours(con, 1), "27x10 07x70");     // 'a' took the green already there
    for (int i = 0; i < 12; ++i) con.write_char('b');  // runs past the window's edge
    EXPECT_EQ(row_text(con, 1), "abbbbbbbbbbbb");
    EXPECT_EQ(con.cursor_col(), 14);
    con.write_char(8);
    con.write_char(8);
    EXPECT_EQ(con.cursor_col(), 12);
    EXPECT_EQ(row_text(con, 1), "abbbbbbbbbbbb");  // backspace erases nothing
}

TEST(Console, WriteCharWrapsAtColumn80AndScrollsTheWholeScreenBelowRow25) {
    Console con;
    con.select_window(1, 1, 1, 80);
    con.write_text("top");
    con.select_window(25, 79, 25, 80);
    con.write_char('p');
    con.write_char('q');  // column 80: past row 25 the screen scrolls
    EXPECT_EQ(con.cursor_row(), 25);
    EXPECT_EQ(con.cursor_col(), 1);
    EXPECT_EQ(row_text(con, 24), std::string(78, ' ') + "pq");
    EXPECT_EQ(row_text(con, 1), "");  // "top" scrolled off
    con.select_window(1, 1, 1, 1);
    con.write_char(8);  // at column 1 a backspace stays put
    EXPECT_EQ(con.cursor_col(), 1);
}

// Row 25 in three backgrounds: 1 in columns 1-4, 2 in 5-79, 3 in column 80.
void colour_bottom_row(Console& con) {
    const struct { int left, right, background; } runs[] = {{1, 4, 1}, {5, 79, 2}, {80, 80, 3}};
    for (const auto& run : runs) {
        con.select_background_color(run.background);
        con.select_window(25, run.left, 25, run.right);
        con.clear_window();
    }
}

// Character output and the error stream scroll the whole screen by one rule:
// the new bottom row takes the colours of the cell the cursor stood on.
TEST(Console, TheWholeScreenScrollBlanksTheNewRowInTheColoursUnderTheCursor) {
    Console con;
    colour_bottom_row(con);
    con.select_window(25, 80, 25, 80);
    con.write_char('z');  // column 80 of row 25: the screen scrolls
    EXPECT_EQ(row_colours(con, 24), "17x4 27x75 37x1");
    EXPECT_EQ(row_colours(con, 25), "37x80");

    colour_bottom_row(con);
    con.select_window(25, 5, 25, 5);
    con.write_stream("\n");  // a line feed in column 5 of row 25
    EXPECT_EQ(row_colours(con, 24), "17x4 27x75 37x1");
    EXPECT_EQ(row_colours(con, 25), "27x80");
    EXPECT_EQ(con.cursor_row(), 25);
    EXPECT_EQ(con.cursor_col(), 5);
}

TEST(Console, StreamOutputActsOnCarriageReturnAndLineFeed) {
    Console con;
    con.select_window(1, 3, 1, 73);
    con.write_stream("ERR: why\r\n");
    EXPECT_EQ(row_text(con, 1), "  ERR: why");
    EXPECT_EQ(con.cursor_row(), 2);
    EXPECT_EQ(con.cursor_col(), 1);
}

TEST(Console, CursorFollowsTheTextPositionAndHides) {
    Console con;
    EXPECT_TRUE(con.cursor_visible());
    con.select_window(4, 7, 7, 27);
    con.write_text("ab");
    EXPECT_EQ(con.cursor_row(), 4);
    EXPECT_EQ(con.cursor_col(), 9);
    con.write_char('c');  // character output starts at the text position
    EXPECT_EQ(row_text(con, 4), std::string(6, ' ') + "abc");
    con.hide_cursor();
    EXPECT_FALSE(con.cursor_visible());
}

TEST(Console, ColoursOutsideTheirRangeUseTheirLowBits) {
    Console con;
    con.select_background_color(9);  // 9 & 7 = 1
    con.select_text_color(31);       // 31 & 15 = 15
    con.select_window(1, 1, 1, 1);
    con.write_text("x");
    EXPECT_EQ(row_colours(con, 1), "1Fx1 07x79");
}

}  // namespace
}  // namespace hs
