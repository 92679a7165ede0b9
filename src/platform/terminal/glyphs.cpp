#include "platform/terminal/glyphs.h"

#include "platform/text/cp437.h"

namespace hs {

namespace {

struct LineDrawing {
    uint8_t byte;
    char key;
};

// The terminal's line-drawing set has single lines only: the double and
// mixed lines of the PC set show as the single line of the same shape.
constexpr LineDrawing kLineDrawing[] = {
    // vertical lines and right tees
    {179, 'x'},
    {180, 'u'},
    {181, 'u'},
    {182, 'u'},
    {185, 'u'},
    {186, 'x'},
    // upper right corners
    {183, 'k'},
    {184, 'k'},
    {187, 'k'},
    {191, 'k'},
    // lower right corners
    {188, 'j'},
    {189, 'j'},
    {190, 'j'},
    {217, 'j'},
    // lower left corners
    {192, 'm'},
    {200, 'm'},
    {211, 'm'},
    {212, 'm'},
    // upper left corners
    {201, 'l'},
    {213, 'l'},
    {214, 'l'},
    {218, 'l'},
    // bottom tees, top tees, left tees
    {193, 'v'},
    {202, 'v'},
    {207, 'v'},
    {208, 'v'},
    {194, 'w'},
    {203, 'w'},
    {209, 'w'},
    {210, 'w'},
    {195, 't'},
    {198, 't'},
    {199, 't'},
    {204, 't'},
    // horizontal lines and crossings
    {196, 'q'},
    {205, 'q'},
    {197, 'n'},
    {206, 'n'},
    {215, 'n'},
    {216, 'n'},
    // arrows and the triangles that serve as arrows
    {24, '-'},
    {30, '-'},
    {25, '.'},
    {31, '.'},
    {26, '+'},
    {16, '+'},
    {27, ','},
    {17, ','},
    // shades and blocks
    {176, 'a'},
    {177, 'a'},
    {178, 'a'},
    {219, '0'},
    // symbols
    {4, '`'},
    {7, '~'},
    {249, '~'},
    {250, '~'},
    {248, 'f'},
    {241, 'g'},
    {242, 'z'},
    {243, 'y'},
    {227, '{'},
    {156, '}'},
};

char line_drawing_key(uint8_t byte) {
    for (const LineDrawing& d : kLineDrawing)
        if (d.byte == byte) return d.key;
    return 0;
}

}  // namespace

TerminalGlyph terminal_glyph(uint8_t byte, bool utf8) {
    TerminalGlyph g;
    if (utf8) {
        g.code_point = cp437_glyph(byte);
        return g;
    }
    if (byte >= 32 && byte < 127) {
        g.code_point = byte;
        return g;
    }
    if (byte == 0 || byte == 255) return g;  // blanks
    g.code_point = '?';
    g.line_drawing = line_drawing_key(byte);
    return g;
}

size_t echo_bytes(uint8_t byte, bool utf8, char out[4]) {
    if (byte == 8 || byte == 10 || byte == 13) {
        out[0] = static_cast<char>(byte);
        return 1;
    }
    return encode_utf8(terminal_glyph(byte, utf8).code_point, out);
}

}  // namespace hs
