#include "ideal_answers.h"

#include <cstdio>
#include <cstring>

#include "bench_context.h"
#include "platform/pc/console.h"
#include "platform/text/cp437.h"
#include "shell/program.h"

namespace bench {

namespace {

struct Screen {
    hs::Cell cells[hs::kScreenRows][hs::kScreenCols];
    bool cursor_visible;
    int row, col;
};

size_t glyph_bytes(uint8_t ch) {
    const char32_t g = hs::cp437_glyph(ch);
    return g < 0x80 ? 1 : g < 0x800 ? 2 : g < 0x10000 ? 3 : 4;
}

size_t move_bytes(int row, int col) {
    char buf[32];
    return static_cast<size_t>(std::snprintf(buf, sizeof buf, "\033[%d;%dH", row, col));
}

// A colour change: "\033[3f;4bm" for text colours 0-7 and "\033[9f;4bm"
// for 8-15 (xterm's bright range), 8 bytes either way.
constexpr size_t kColourBytes = 8;

size_t number_bytes(int n) {
    char buf[16];
    return static_cast<size_t>(std::snprintf(buf, sizeof buf, "%d", n));
}

bool same(const hs::Cell& x, const hs::Cell& y) {
    return x.ch == y.ch && x.attr == y.attr;
}
bool blank(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 255;
}

// The bytes of cells [from, to) of row r of b, with the pen (colour last
// sent) carried along. n equal cells cost one glyph and a repeat
// ("\033[Nb") when that is shorter; blanks that reach the end of the row
// cost an erase to the end of the line ("\033[K", in the current colour).
size_t run_bytes(const Screen& b, int r, int from, int to, int* pen) {
    size_t total = 0;
    int k = from;
    while (k < to) {
        const hs::Cell& cell = b.cells[r][k];
        int m = 1;
        while (k + m < hs::kScreenCols && same(b.cells[r][k + m], cell)) ++m;
        if (cell.attr != *pen) total += kColourBytes, *pen = cell.attr;
        if (blank(cell.ch) && k + m == hs::kScreenCols) return total + 3;
        if (k + m > to) m = to - k;
        const size_t g = glyph_bytes(cell.ch);
        const size_t plain = g * static_cast<size_t>(m);
        const size_t repeated = m > 1 ? g + 3 + number_bytes(m - 1) : plain;
        total += plain < repeated ? plain : repeated;
        k += m;
    }
    return total;
}

size_t diff_bytes(const Screen& a, const Screen& b) {
    size_t total = 0;
    int pen = -1;  // unknown at the start of an answer
    auto differs = [&](int r, int col) { return !same(a.cells[r][col], b.cells[r][col]); };
    for (int r = 0; r < hs::kScreenRows; ++r) {
        int c = 0;
        while (c < hs::kScreenCols) {
            if (!differs(r, c)) {
                ++c;
                continue;
            }
            total += move_bytes(r + 1, c + 1);
            // One run: changed cells, taking in unchanged gaps that cost
            // less to write over than a new cursor move.
            int end = c;
            while (end < hs::kScreenCols) {
                if (differs(r, end)) {
                    ++end;
                    continue;
                }
                int gap_end = end;
                size_t gap = 0;
                while (gap_end < hs::kScreenCols && !differs(r, gap_end))
                    gap += glyph_bytes(b.cells[r][gap_end++].ch);
                if (gap_end < hs::kScreenCols && gap < move_bytes(r + 1, gap_end + 1))
                    end = gap_end;
                else
                    break;
            }
            total += run_bytes(b, r, c, end, &pen);
            c = end;
        }
    }
    if (a.cursor_visible != b.cursor_visible) total += 6;  // "\033[?25l" or "h"
    if (b.cursor_visible && (a.row != b.row || a.col != b.col || total > 0))
        total += move_bytes(b.row, b.col);
    return total;
}

struct Recorder {
    std::vector<Screen> screens;
};

void snapshot(void* data, const hs::Console& console) {
    auto* rec = static_cast<Recorder*>(data);
    Screen s;
    for (int r = 1; r <= hs::kScreenRows; ++r)
        for (int c = 1; c <= hs::kScreenCols; ++c) s.cells[r - 1][c - 1] = console.cell(r, c);
    s.cursor_visible = console.cursor_visible();
    s.row = console.cursor_row();
    s.col = console.cursor_col();
    rec->screens.push_back(s);
}

}  // namespace

std::vector<size_t> ideal_answer_bytes(const std::string& drive_dir, const std::string& keys) {
    BenchContext run;
    if (!run.open(drive_dir) || !run.backend->push_keys(keys.c_str())) return {};
    Recorder rec;
    run.backend->set_wait_hook(snapshot, &rec);
    try {
        hs::run_program(*run.ctx);
    } catch (const hs::ProgramEnded&) {
    } catch (const hs::KeysExhausted&) {
    }
    std::vector<size_t> out;
    if (rec.screens.empty()) return out;
    // A blank terminal: spaces in light grey on black, cursor visible at home.
    Screen blank;
    for (auto& row : blank.cells)
        for (auto& cell : row) cell = hs::Cell{' ', hs::make_attr(0, 7)};
    blank.cursor_visible = true;
    blank.row = blank.col = 1;
    out.push_back(diff_bytes(blank, rec.screens[0]));
    for (size_t i = 1; i < rec.screens.size(); ++i)
        out.push_back(diff_bytes(rec.screens[i - 1], rec.screens[i]));
    return out;
}

}  // namespace bench
