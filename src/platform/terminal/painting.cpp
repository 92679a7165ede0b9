// The terminal backend's painting: the model's cells made into curses'
// cells (the glyph of each byte, its colours and pair), the cells that
// changed since the last present handed to curses a run at a time, the
// cursor, and the notice of a terminal too small.
#include <cstring>
#include <cwchar>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/terminal_backend.h"

// curses comes last: its macros would otherwise meet the standard headers.
#include <ncursesw/curses.h>

namespace hs {

namespace {

// A console cell as curses holds it: the glyph with the attributes its
// character set needs, the cell's attributes and its colour pair.
cchar_t curses_cell(wchar_t ch, unsigned glyph_attrs, const CellColors& colors, short pair) {
    attr_t attrs = glyph_attrs;
    if (colors.bold) attrs |= A_BOLD;
    if (colors.reverse) attrs |= A_REVERSE;
    if (colors.dim) attrs |= A_DIM;
    const wchar_t text[2] = {ch, L'\0'};
    cchar_t out;
    setcchar(&out, text, attrs, pair, nullptr);
    return out;
}

}  // namespace

void TerminalBackend::build_glyphs() {
    for (int b = 0; b < 256; ++b) {
        const TerminalGlyph g = terminal_glyph(static_cast<uint8_t>(b), utf8_);
        GlyphCell& cell = glyphs_[b];
        cell.attrs = A_NORMAL;
        if (g.line_drawing) {
            const chtype c = NCURSES_ACS(g.line_drawing);
            if (c == 0) {
                cell.ch = L'?';
            } else {
                cell.ch = static_cast<wchar_t>(c & A_CHARTEXT);
                cell.attrs = static_cast<unsigned>(c & A_ATTRIBUTES);
            }
            continue;
        }
        cell.ch = static_cast<wchar_t>(g.code_point);
        if (utf8_ && g.code_point >= 0x80 && wcwidth(cell.ch) != 1) cell.ch = L'?';
    }
}

// The terminal's cursor shows where the model shows it, and at the text
// position of a field while it waits, when the user asked for that
// (HOPSCOTTER_CURSOR): the model itself keeps it hidden there.
bool TerminalBackend::cursor_shows(const Console& console) const {
    return (console.cursor_visible() || cursor_in_field_) &&
           terminal_row_of(console.cursor_row(), LINES) >= 0;
}

void TerminalBackend::paint_model(const Console& console) {
    const int rows = LINES;
    if (need_full_) {
        // Whatever else has written to the terminal may have switched its
        // character sets too (a command's output, a binary file): they go
        // back to the program's before everything is drawn anew.
        char sets[64];
        write_out(sets, modes_.character_sets(sets, sizeof sets));
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    // Each run of changed cells goes into the window in one call, which
    // copies the cells as they are (no cursor to move on, nothing to wrap).
    cchar_t run[kScreenCols];
    for (int r = 1; r <= kScreenRows; ++r) {
        const int y = terminal_row_of(r, rows);
        if (y < 0) continue;
        for (int c = 1; c <= kScreenCols;) {
            const int from = c;
            int n = 0;
            for (; c <= kScreenCols; ++c) {
                const Cell& cell = console.cell(r, c);
                Cell& shown = shadow_[r - 1][c - 1];
                if (!need_full_ && cell.ch == shown.ch && cell.attr == shown.attr) break;
                make_curses_cell(cell, &run[n++]);
                shown = cell;
            }
            if (n > 0) mvwadd_wchnstr(stdscr, y, from - 1, run, n);
            if (c == from) ++c;
        }
    }
    // The terminal's cursor goes to the text position whether it shows or
    // not: a terminal that cannot hide it shows it where typing goes.
    const int cursor_y = terminal_row_of(console.cursor_row(), rows);
    if (cursor_y >= 0) wmove(stdscr, cursor_y, console.cursor_col() - 1);
    const bool shown = cursor_shows(console);
    if (!shown) set_cursor(0);
    wnoutrefresh(stdscr);
    doupdate();
    if (shown) set_cursor(1);
    need_full_ = false;
    presented_generation_ = console.generation();
}

void TerminalBackend::paint_notice() {
    werase(stdscr);
    clearok(curscr, TRUE);
    NoticeLine notice[kNoticeLinesMax];
    const int count = place_notice(LINES, COLS, notice);
    for (int i = 0; i < count; ++i)
        mvwaddnstr(stdscr, notice[i].row, notice[i].col, notice[i].text, notice[i].length);
    set_cursor(0);
    wnoutrefresh(stdscr);
    doupdate();
    notice_shown_ = true;
    need_full_ = false;
}

void TerminalBackend::make_curses_cell(Cell cell, void* out) {
    static_assert(sizeof(cchar_t) <= sizeof(MadeCell::curses));
    MadeCell& made = made_cells_[static_cast<uint8_t>(cell.ch * 7 + cell.attr * 61)];
    if (!made.made || made.cell.ch != cell.ch || made.cell.attr != cell.attr) {
        const CellColors colors = cell_colors(cell.attr, depth_, color_pairs_);
        const GlyphCell& glyph = glyphs_[colors.blank ? ' ' : cell.ch];
        const cchar_t c = curses_cell(glyph.ch, glyph.attrs, colors, pair_for(colors));
        std::memcpy(made.curses, &c, sizeof c);
        made.cell = cell;
        made.made = true;
    }
    std::memcpy(out, made.curses, sizeof(cchar_t));
}

short TerminalBackend::pair_for(const CellColors& colors) {
    if (depth_ == ColorDepth::kMonochrome) return 0;
    const int pair = color_pair_for(colors.fg, colors.bg, depth_, color_pairs_);
    if (pair > 0 && !pair_ready_[pair]) {
        init_pair(static_cast<short>(pair), static_cast<short>(colors.fg),
                  static_cast<short>(colors.bg));
        pair_ready_[pair] = true;
    }
    return static_cast<short>(pair);
}

}  // namespace hs
