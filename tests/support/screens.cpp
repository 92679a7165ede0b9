/*
 * Builds the screens that tests expect, as UTF-8 rows that each end in a line end. A test starts
 * from a whole screen, and the with_ functions and screen_with return a changed copy, so changes
 * can be stacked by nesting the calls.
 */
#include "support/screens.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/screen_form.h"

namespace hs::test {

std::string row1(const std::string& message, const std::string& indicator) {
    std::string row = "  " + message;
    // Pads or cuts to 73 bytes, so the indicator starts in column 74 and a message keeps at most
    // 71 characters. This counts bytes, so it holds for messages of single-byte characters.
    row.resize(73, ' ');
    return row + indicator;
}

std::string empty_main_screen() {
    // The first line end closes row 1 and the second is the empty row 2. The three headings fall
    // on rows 3, 8 and 22, and the whole has 25 rows.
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
    // Twelve empty rows put the message on row 13, and twelve more follow its own line end. The
    // text is 40 characters long, so 20 blanks centre it in 80 columns.
    return std::string(12, '\n') + std::string(20, ' ') +
           "FILE ACCESS ERROR: cannot open data file\n" + std::string(12, '\n');
}

std::string field(const std::string& prompt, const std::string& typed, size_t places) {
    // typed may not be longer than places, since the unsigned difference would wrap. "ab" in 5
    // places gives "ab___".
    return prompt + typed + std::string(places - typed.size(), '_');
}

std::string with_rows_changed(std::string screen, const RowChanges& changes) {
    for (const auto& [from, to] : changes) {
        // The line end in front ties the search to the start of a row, which also means row 1 is
        // never found here. Only the first match changes, and the rest of its row stays. Changes
        // apply in turn, so a later one sees the result of those before it.
        const size_t at = screen.find("\n" + from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) screen.replace(at + 1, from.size(), to);
    }
    return screen;
}

std::string screen_with(const std::string& screen, const std::string& first_row,
                        const RowChanges& changes) {
    std::string out = screen;
    // Replaces row 1 up to its line end, which stays to separate it from row 2.
    out.replace(0, out.find('\n'), first_row);
    return with_rows_changed(out, changes);
}

std::string with_row1(const std::string& screen, const std::string& message,
                      const std::string& indicator) {
    return screen_with(screen, row1(message, indicator));
}

std::string with_rows(const std::string& screen,
                      const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [row, text] : rows) {
        // Trailing blanks go, as row_text drops them too and the two could not match otherwise.
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        // Rows count from 1; at() throws for one outside the screen.
        lines.at(static_cast<size_t>(row - 1)) = trimmed;
    }
    return joined_rows(lines);
}

}  // namespace hs::test
