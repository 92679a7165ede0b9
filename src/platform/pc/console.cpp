/*
 * Draws text into an 80x25 array of cells through two kinds of output that share one cursor.
 * write_text stays in the current window, paints cells in the selected colours and scrolls the
 * window alone; write_char, write_stream and start_line ignore the window, keep the colours
 * already in the cells and scroll the whole screen. Visible changes raise generation_, which tells
 * a viewer to copy the model again.
 */
#include "platform/pc/console.h"

#include <cstring>

namespace hs {

namespace {
int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

Console::Console() {
    for (auto& row : cells_)
        for (auto& c : row) c = Cell{' ', make_attr(0, 7)};
}

void Console::select_window(int top, int left, int bottom, int right) {
    top = clamp(top, 1, kScreenRows);
    // Clamping against the corrected top keeps the window at least one row high: rows 30 to 10
    // become 25 to 25.
    bottom = clamp(bottom, top, kScreenRows);
    left = clamp(left, 1, kScreenCols);
    right = clamp(right, left, kScreenCols);
    top_ = top, left_ = left, bottom_ = bottom, right_ = right;
    row_ = top_, col_ = left_;
    ++generation_;
}

void Console::fill(int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = Cell{' ', attr};
}

void Console::clear_window() {
    fill(top_, left_, bottom_, right_, make_attr(background_, text_));
    row_ = top_, col_ = left_;
    ++generation_;
}

void Console::select_whole_screen() {
    select_window(1, 1, kScreenRows, kScreenCols);
}

void Console::clear_whole_screen() {
    fill(1, 1, kScreenRows, kScreenCols, make_attr(background_, text_));
    // The cursor goes to the window's corner, which need not be row 1, column 1.
    row_ = top_, col_ = left_;
    ++generation_;
}

void Console::select_text_color(int color) {
    text_ = color & 15;
}
void Console::select_background_color(int color) {
    background_ = color & 7;
}

void Console::hide_cursor() {
    cursor_visible_ = false;
    ++generation_;
}

void Console::show_cursor() {
    cursor_visible_ = true;
    ++generation_;
}

void Console::scroll_window() {
    // Going top down copies each row before it is overwritten; a one-row window skips the loop and
    // is just blanked.
    for (int r = top_; r < bottom_; ++r)
        std::memcpy(&cells_[r - 1][left_ - 1], &cells_[r][left_ - 1],
                    sizeof(Cell) * static_cast<size_t>(right_ - left_ + 1));
    fill(bottom_, left_, bottom_, right_, make_attr(background_, text_));
}

void Console::scroll_screen() {
    // Read before the bottom row is blanked; a caller that resets col_ first, as start_line does,
    // gets the colours of column 1.
    const uint8_t attr = cells_[kScreenRows - 1][col_ - 1].attr;
    std::memmove(&cells_[0][0], &cells_[1][0], sizeof(Cell) * kScreenCols * (kScreenRows - 1));
    for (auto& cell : cells_[kScreenRows - 1]) cell = Cell{' ', attr};
}

void Console::window_newline() {
    col_ = left_;
    if (row_ >= bottom_) {
        row_ = bottom_;
        scroll_window();
    } else {
        ++row_;
    }
}

void Console::put_in_window(uint8_t c) {
    // A cursor that character output has moved out of the window comes back
    // to the window's nearest edge before window output continues.
    row_ = clamp(row_, top_, bottom_);
    col_ = clamp(col_, left_, right_);
    cells_[row_ - 1][col_ - 1] = Cell{c, make_attr(background_, text_)};
    if (col_ >= right_)
        window_newline();
    else
        ++col_;
}

void Console::write_text(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            // The cursor may stand outside the window after write_char: from row 25 with a window
            // of rows 5 to 10, the newline scrolls once and ends on row 10.
            row_ = clamp(row_, top_, bottom_);
            window_newline();
        } else if (*p == '\r') {
            col_ = left_;
        } else {
            put_in_window(*p);
        }
    }
    ++generation_;
}

void Console::write_char(uint8_t c) {
    if (tap_) tap_->tapped_char(c);
    if (c == 8) {
        if (col_ > 1) --col_;
        ++generation_;
        return;
    }
    cells_[row_ - 1][col_ - 1].ch = c;
    if (col_ >= kScreenCols) {
        if (row_ >= kScreenRows)
            scroll_screen();
        else
            ++row_;
        col_ = 1;
    } else {
        ++col_;
    }
    ++generation_;
}

void Console::write_stream(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\r') {
            if (tap_) tap_->tapped_char(*p);
            col_ = 1;
        } else if (*p == '\n') {
            if (tap_) tap_->tapped_char(*p);
            if (row_ < kScreenRows)
                ++row_;
            else
                scroll_screen();
        } else {
            // write_char does its own tapping, so the byte must not be tapped here as well.
            write_char(*p);
        }
    }
    ++generation_;
}

void Console::start_line() {
    if (tap_) tap_->tapped_line_start();
    // The tap has been told by now, even when the cursor already stands in column 1 and nothing
    // moves.
    if (col_ == 1) return;
    col_ = 1;
    if (row_ < kScreenRows)
        ++row_;
    else
        scroll_screen();
    ++generation_;
}

}  // namespace hs
