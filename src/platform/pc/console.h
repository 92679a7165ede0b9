// The 80x25 text console as a cell model. Everything the program shows is
// drawn here first; a backend copies the model to a real terminal (or a test
// reads it back). The rules are those of a PC colour text screen: one current
// window, a text position that wraps at the window's right edge and scrolls
// the window alone, and a character output that ignores the window.
#pragma once

#include <cstdint>

namespace hs {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
    uint8_t ch;
    uint8_t attr;  // background in the high nibble (0-7), text colour in the low nibble (0-15)
};

inline uint8_t make_attr(int background, int text) {
    return static_cast<uint8_t>(((background & 7) << 4) | (text & 15));
}
inline int attr_background(uint8_t attr) {
    return (attr >> 4) & 7;
}
inline int attr_text(uint8_t attr) {
    return attr & 15;
}

// Sees every byte that write_char puts on the screen, and every start_line.
// The terminal backend uses it to echo output that belongs on the
// terminal's normal screen, after a command has run there.
class CharTap {
  public:
    virtual ~CharTap() = default;
    virtual void tapped_char(uint8_t c) = 0;
    virtual void tapped_line_start() {}
};

class Console {
  public:
    Console();

    // Window operations; coordinates are 1-based, corners included.
    void select_window(int top, int left, int bottom, int right);
    // The whole screen as the window: rows 1-25, columns 1-80.
    void select_whole_screen();
    void clear_window();
    void clear_whole_screen();
    void select_text_color(int color);
    void select_background_color(int color);
    void hide_cursor();
    void show_cursor();

    // Text output inside the current window: wraps at its right edge and
    // scrolls the window alone; 10 is a line feed, 13 a carriage return.
    void write_text(const char* text);
    // Character output at the screen cursor, blind to the window: byte 8 steps
    // back without erasing, column 80 wraps, and past row 25 the whole screen
    // scrolls. The cell keeps the colours it had.
    void write_char(uint8_t c);
    // The standard error stream of the console: like write_char, with 13 and
    // 10 acting as carriage return and line feed.
    void write_stream(const char* text);
    // Output at the screen cursor goes on from the start of a line: from
    // column 1 of the next row, unless the cursor stands in column 1
    // already (past row 25 the whole screen scrolls).
    void start_line();

    const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool cursor_visible() const { return cursor_visible_; }
    int text_color() const { return text_; }
    int background_color() const { return background_; }
    int window_top() const { return top_; }
    int window_left() const { return left_; }
    int window_bottom() const { return bottom_; }
    int window_right() const { return right_; }
    // Bumped by every change a viewer could see, so a backend can skip
    // copying an unchanged model.
    uint32_t generation() const { return generation_; }

    void set_tap(CharTap* tap) { tap_ = tap; }

  private:
    void put_in_window(uint8_t c);
    void window_newline();
    void scroll_window();
    // Output at the screen cursor past row 25: the whole screen moves up a
    // row, and the new bottom row is blank in the attribute of the cell the
    // cursor stands on in the bottom row, the one output has just reached.
    void scroll_screen();
    void fill(int top, int left, int bottom, int right, uint8_t attr);

    Cell cells_[kScreenRows][kScreenCols];
    int top_ = 1, left_ = 1, bottom_ = kScreenRows, right_ = kScreenCols;
    int row_ = 1, col_ = 1;  // the text position and screen cursor, absolute
    int text_ = 7, background_ = 0;
    bool cursor_visible_ = true;
    uint32_t generation_ = 0;
    CharTap* tap_ = nullptr;
};

}  // namespace hs
