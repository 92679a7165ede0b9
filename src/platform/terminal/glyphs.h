// How each code page 437 byte of the console shows on a terminal. In a
// UTF-8 locale every byte shows as its own glyph. Elsewhere the terminal
// can show ASCII and, through its line-drawing set, lines, arrows and a few
// symbols; anything else shows as '?'. No byte is ever sent as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hs {

struct TerminalGlyph {
    // The character to show: the Unicode glyph in a UTF-8 locale; else ASCII
    // (used when line_drawing is 0).
    char32_t code_point = ' ';
    // When not 0, the key of the terminal's line-drawing character to show
    // instead, as curses names them ('q' horizontal line, 'x' vertical, ...).
    char line_drawing = 0;
};

TerminalGlyph terminal_glyph(uint8_t byte, bool utf8);

// The bytes that echo one byte of console output on the terminal's normal
// screen (after a command): backspace, line feed and carriage return act as
// such, everything else shows as its glyph, '?' outside UTF-8 when there is
// no ASCII form. Returns the length written into out (1-3).
size_t echo_bytes(uint8_t byte, bool utf8, char out[4]);

}  // namespace hs
