/*
 * Builds expected screens as text by starting from a whole screen and replacing parts of it. The
 * helpers split a screen into rows and a row into cells, change those, and join them again with
 * trailing blanks removed, so the result stays comparable with what screen_form gives. Each public
 * function returns a new string and leaves its argument as it was, so calls can be nested.
 */
#include "support/screens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/screen_form.h"

namespace hs::test {

namespace {

// A screen's rows without their line ends.
std::vector<std::string> rows_of(const std::string& screen) {
    // Empty lines stay as empty rows, so index r holds screen row r + 1. The last line end adds no
    // extra row, and joined_rows puts it back.
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// A row as its cells, one UTF-8 character each, so that a glyph before a
// column does not move it.
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> cells;
    for (const char byte : row) {
        // Bytes of the form 10xxxxxx continue a character and join the cell before; the three
        // bytes of "─" make one cell.
        if (cells.empty() || (static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            cells.emplace_back();
        cells.back() += byte;
    }
    return cells;
}

// The cells joined into a row, without its trailing blanks.
std::string row_of(std::vector<std::string> cells) {
    while (!cells.empty() && cells.back() == " ") cells.pop_back();
    std::string row;
    for (const std::string& cell : cells) row += cell;
    return row;
}

// The main screen's three columns of keys: where each label starts (from
// 0), and the description field that follows it.
constexpr size_t kLabelColumns[] = {2, 28, 54};
// Counted from the label's start: the first label is at 2, its field takes cells 6 to 25, and the
// next label starts at 28.
constexpr size_t kFieldAfterLabel = 4;
constexpr size_t kFieldPlaces = 20;

// Writes the text into the field of the key labelled so; false when no row
// shows the label.
bool write_key(std::vector<std::string>& rows, const std::string& label, const std::string& text) {
    // Index 0 is skipped, so the information window's text is never taken for a label.
    for (size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> cells = cells_of(rows[r]);
        for (const size_t column : kLabelColumns) {
            if (cells.size() < column + label.size()) continue;
            bool found = true;
            for (size_t i = 0; i < label.size() && found; ++i)
                found = cells[column + i] == std::string(1, label[i]);
            if (!found) continue;
            const size_t field = column + kFieldAfterLabel;
            // Rows come without trailing blanks, so the field may lie beyond the end: a row ending
            // in an empty F7 has 56 cells and grows to 78. The maximum keeps a longer row from
            // being cut and losing the columns to the right.
            cells.resize(std::max(cells.size(), field + kFieldPlaces), " ");
            const std::vector<std::string> typed = cells_of(text);
            // All the places are written, so a shorter text leaves nothing of an earlier one
            // behind.
            for (size_t i = 0; i < kFieldPlaces; ++i)
                cells[field + i] = i < typed.size() ? typed[i] : " ";
            rows[r] = row_of(cells);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string row1(const std::string& message, const std::string& indicator) {
    std::string row = "  " + message;
    // Two blanks and up to 71 bytes of message fill columns 1 to 73; a longer message is cut so
    // that the indicator stays in place. The count is in bytes, so the message has to be ASCII.
    row.resize(73, ' ');
    return row + indicator;
}

std::string empty_main_screen() {
    return row1(kTitle) +
           "\n\n"
           "  DIRECTORY KEYS  ─────────────────────┴─────────────────────────────┴────────\n"
           "  F1                        F4                        F7\n"
           "  F2                        F5                        F8\n"
           "  F3                        F6                        F9\n"
           "\n"
           "  OPERATION KEYS  ────────────────────────────────────────────────────────────\n"
           "  A)                        M)                        Y)\n"
           "  B)                        N)                        Z)\n"
           "  C)                        O)                        0)\n"
           "  D)                        P)                        1)\n"
           "  E)                        Q)                        2)\n"
           "  F)                        R)                        3)\n"
           "  G)                        S)                        4)\n"
           "  H)                        T)                        5)\n"
           "  I)                        U)                        6)\n"
           "  J)                        V)                        7)\n"
           "  K)                        W)                        8)\n"
           "  L)                        X)                        9)\n"
           "\n"
           "  INTERFACE KEYS  ────────────────────────────────────────────────────────────\n"
           "  Esc  exit w/o save   -  lock settings  =  move/copy key   F10  set auto mode\n"
           "  Tab  exit and save   [  display a key  ]  program a key   Ins  set new drive\n"
           "  / \\  color,blanker   ;  escape prompt  '  load new file   Arw  set pane,page\n";
}

std::string failure_screen() {
    // Twelve empty rows, the message's row and twelve more make the 25 rows of a screen.
    return std::string(12, '\n') + std::string(20, ' ') +
           "FILE ACCESS ERROR: cannot open data file\n" + std::string(12, '\n');
}

std::string field(const std::string& prompt, const std::string& typed, size_t places) {
    // typed must not be longer than places, because the subtraction is unsigned. With "ab" typed
    // in 5 places, the prompt is followed by "ab___".
    return prompt + typed + std::string(places - typed.size(), '_');
}

std::string screen_with(const std::string& screen, const std::string& first_row) {
    std::string out = screen;
    // The position of the first line end is also the length of row 1, so the line end itself
    // stays.
    out.replace(0, out.find('\n'), first_row);
    return out;
}

std::string with_row1(const std::string& screen, const std::string& message,
                      const std::string& indicator) {
    return screen_with(screen, row1(message, indicator));
}

std::string with_rows(const std::string& screen,
                      const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> lines = rows_of(screen);
    for (const auto& [row, text] : rows) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        // at() throws for a row outside the screen; row 0 becomes the largest size_t and is caught
        // the same way.
        lines.at(static_cast<size_t>(row - 1)) = trimmed;
    }
    return joined_rows(lines);
}

std::string with_keys(const std::string& screen, const KeyTexts& keys) {
    std::vector<std::string> rows = rows_of(screen);
    for (const auto& [key, text] : keys) {
        // Measured in cells, not bytes, so a text of 20 line-drawing glyphs still fits. These
        // checks do not stop the loop, so one call reports every bad entry.
        EXPECT_LE(cells_of(text).size(), kFieldPlaces) << text;
        EXPECT_THAT(key, testing::MatchesRegex("[A-Z0-9]|F[1-9]")) << "not a key's name";
        // One character names an operation key, so "F" looks for "F)" while "F1" is looked for as
        // it stands.
        const std::string label = key.size() == 1 ? key + ")" : key;
        EXPECT_TRUE(write_key(rows, label, text)) << "no key labelled " << label;
    }
    return joined_rows(rows);
}

}  // namespace hs::test
