/*
 * Turns the console model's cells into text that tests can compare. Characters go one by one
 * through cp437_glyph and append_utf8, rows are stacked by joined_rows, and attributes get a text
 * of their own in row_colours.
 */
#include "support/screen_form.h"

#include <cstdio>

#include "platform/text/cp437.h"

namespace hs::test {

namespace {

// The tests' own encoder, apart from the program's encode_utf8: the texts
// that expected screens are built from must not share a fault with the
// output they are compared with.
void append_utf8(std::string& out, char32_t cp) {
    // Three bytes reach up to U+FFFF, which covers the glyphs of code page 437. U+2500 becomes E2
    // 94 80.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string glyphs(const std::string& cp437) {
    std::string out;
    for (const char byte : cp437) append_utf8(out, cp437_glyph(static_cast<uint8_t>(byte)));
    return out;
}

std::string row_text(const Console& console, int row) {
    // Columns count from 1, so a row of spaces ends with last at 0 and gives an empty text.
    int last = kScreenCols;
    while (last > 0 && console.cell(row, last).ch == ' ') --last;
    std::string out;
    for (int c = 1; c <= last; ++c) append_utf8(out, cp437_glyph(console.cell(row, c).ch));
    return out;
}

std::string joined_rows(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

std::string screen_text(const Console& console) {
    std::vector<std::string> rows;
    for (int r = 1; r <= kScreenRows; ++r) rows.push_back(row_text(console, r));
    return joined_rows(rows);
}

std::string row_colours(const Console& console, int row) {
    std::string out;
    int c = 1;
    while (c <= kScreenCols) {
        // The run's first cell is the one read here, so n is at least 1 and c moves on in each
        // round.
        const uint8_t attr = console.cell(row, c).attr;
        int n = 0;
        while (c <= kScreenCols && console.cell(row, c).attr == attr) ++n, ++c;
        char run[16];
        std::snprintf(run, sizeof run, "%s%X%Xx%d", out.empty() ? "" : " ", attr_background(attr),
                      attr_text(attr), n);
        out += run;
    }
    return out;
}

}  // namespace hs::test
