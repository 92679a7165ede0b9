/*
 * Takes apart the text of a tmux capture in two ways. The row helpers split it and list or strip
 * the SGR escapes of a single row, with no memory of earlier rows. colour_runs() instead walks the
 * whole capture as a terminal would, carrying the current colours along and counting the cells
 * drawn in each.
 */
#include "support/terminal_capture.h"

#include <sstream>

namespace hs::test {

std::vector<std::string> capture_rows(const std::string& capture) {
    std::vector<std::string> rows;
    std::istringstream in(capture);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

std::vector<int> sgr_codes(const std::string& row) {
    std::vector<int> codes;
    // Another escape, such as ESC [ 2 J, adds no codes, and the search goes on just after its
    // bracket. An empty parameter between two others counts as 0: "1;;31" gives 1, 0, 31.
    for (size_t at = row.find("\x1b["); at != std::string::npos; at = row.find("\x1b[", at)) {
        at += 2;
        const size_t end = row.find_first_not_of("0123456789;", at);
        if (end == std::string::npos || row[end] != 'm') continue;
        std::istringstream params(row.substr(at, end - at));
        for (std::string p; std::getline(params, p, ';');)
            codes.push_back(p.empty() ? 0 : std::stoi(p));
    }
    return codes;
}

bool has_code(const std::vector<int>& codes, int code) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

std::string without_sgr(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
            const size_t end = row.find_first_not_of("0123456789;", i + 2);
            if (end != std::string::npos && row[end] == 'm') {
                // The loop's own increment then steps past the 'm'.
                i = end;
                continue;
            }
        }
        if (row[i] != '\x0f') out += row[i];
    }
    return out;
}

std::vector<std::string> colour_runs(const std::string& capture) {
    // The terminal colour of each program colour; the table is its own inverse.
    static const int kMap[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    std::vector<std::string> rows;
    // Declared outside the loop and not reset at a line end, since a colour set in one row holds
    // in the next until an escape changes it.
    int fg = 7, bg = 0;
    std::string runs;
    int run_attr = -1, run_length = 0;
    auto flush = [&] {
        if (run_length > 0) {
            static const char* kHex = "0123456789ABCDEF";
            if (!runs.empty()) runs += ' ';
            runs += kHex[run_attr >> 4];
            runs += kHex[run_attr & 15];
            runs += "x" + std::to_string(run_length);
        }
        run_length = 0;
        run_attr = -1;
    };
    for (size_t i = 0; i < capture.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == '[') {
            size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
            if (end < capture.size() && capture[end] == 'm') {
                std::vector<int> params;
                std::string number;
                // The loop includes the final 'm', which closes the last number; ESC [ m thus
                // gives a single 0, the reset.
                for (size_t j = i + 2; j <= end; ++j) {
                    if (capture[j] == ';' || j == end) {
                        params.push_back(number.empty() ? 0 : std::stoi(number));
                        number.clear();
                    } else {
                        number += capture[j];
                    }
                }
                for (size_t p = 0; p < params.size(); ++p) {
                    const int v = params[p];
                    if (v == 0) fg = 7, bg = 0;
                    if (v >= 30 && v <= 37) fg = kMap[v - 30];
                    if (v >= 90 && v <= 97) fg = kMap[v - 90 + 8];
                    if (v >= 40 && v <= 47) bg = kMap[v - 40];
                    if (v == 39) fg = 7;
                    if (v == 49) bg = 0;
                    // The form 38;5;n or 48;5;n uses up three parameters. Without the skip, n
                    // would be read again as a code of its own: the 31 of 38;5;31 would set the
                    // text colour. For example 38;5;1;44 gives text colour 4 and background 1, so
                    // ten cells read "14x10".
                    if ((v == 38 || v == 48) && p + 2 < params.size() && params[p + 1] == 5) {
                        const int n = params[p + 2];
                        const int dos = n < 16 ? kMap[n] : n;
                        (v == 38 ? fg : bg) = dos;
                        p += 2;
                    }
                }
            }
            i = end;
            continue;
        }
        if (c == '\n') {
            flush();
            rows.push_back(runs);
            runs.clear();
            continue;
        }
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte of the cell's glyph
        // The masks keep each colour within one hex digit of the run.
        const int attr = (bg & 7) << 4 | (fg & 15);
        if (attr != run_attr) flush();
        run_attr = attr;
        ++run_length;
    }
    // A last row without a line end is still reported, while a capture that ends in '\n' gets no
    // extra row.
    flush();
    if (!runs.empty()) rows.push_back(runs);
    return rows;
}

}  // namespace hs::test
