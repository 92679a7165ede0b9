/*
 * Checks how code page 437 bytes are made fit for a terminal, both with UTF-8 and without.
 * terminal_glyph answers with a code point or a line-drawing character, while echo_bytes writes
 * the bytes to send and returns their count. Tables pin chosen bytes to exact results, and loops
 * over all 256 values then check that no control character slips through.
 */
#include "platform/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace hs {
namespace {

// Bytes that ASCII treats as controls have pictures here: 27 gives the left arrow U+2190. 0 and
// 255 are blanks and give a space.
TEST(TerminalGlyphs, InUtf8EveryByteShowsAsItsCodePage437Glyph) {
    const struct {
        uint8_t byte;
        char32_t glyph;
    } cases[] = {
        {196, 0x2500}, {193, 0x2534}, {179, 0x2502}, {218, 0x250C}, {30, 0x25B2},
        {31, 0x25BC},  {16, 0x25BA},  {17, 0x25C4},  {1, 0x263A},   {27, 0x2190},
        {127, 0x2302}, {130, 0x00E9}, {0, ' '},      {255, ' '},    {'A', 'A'},
    };
    for (const auto& c : cases) {
        const TerminalGlyph g = terminal_glyph(c.byte, true);
        EXPECT_EQ(g.code_point, c.glyph) << int(c.byte);
        EXPECT_EQ(g.line_drawing, 0) << int(c.byte);
    }
}

// Double lines fall back to single ones, as the set has no others: 205 gives 'q' just as 196 does.
TEST(TerminalGlyphs, ElsewhereLinesComeFromTheLineDrawingSetAndTheRestIsAsciiOrAQuestionMark) {
    const struct {
        uint8_t byte;
        char line_drawing;  // 0: plain character
        char32_t plain;
    } cases[] = {
        {196, 'q', 0}, {205, 'q', 0}, {179, 'x', 0}, {186, 'x', 0},  // single and double lines
        {193, 'v', 0}, {194, 'w', 0}, {195, 't', 0}, {180, 'u', 0},  // tees
        {218, 'l', 0}, {191, 'k', 0}, {192, 'm', 0}, {217, 'j', 0},  // corners
        {201, 'l', 0}, {188, 'j', 0}, {197, 'n', 0}, {206, 'n', 0},  //
        {30, '-', 0},  {24, '-', 0},  {31, '.', 0},  {16, '+', 0},   // arrows
        {17, ',', 0},  {27, ',', 0},  {219, '0', 0}, {177, 'a', 0},  // blocks
        {248, 'f', 0}, {241, 'g', 0}, {7, '~', 0},                   // symbols
        {'A', 0, 'A'}, {' ', 0, ' '}, {'~', 0, '~'}, {0, 0, ' '},    // ASCII and blanks
        {255, 0, ' '}, {130, 0, '?'}, {1, 0, '?'},   {127, 0, '?'},  // the rest
    };
    for (const auto& c : cases) {
        const TerminalGlyph g = terminal_glyph(c.byte, false);
        EXPECT_EQ(g.line_drawing, c.line_drawing) << int(c.byte);
        // Rows with a line-drawing character hold 0 in plain as a filler, so code_point is
        // compared only in the other rows.
        if (!c.line_drawing) {
            EXPECT_EQ(g.code_point, c.plain) << int(c.byte);
        }
    }
}

// Whatever the data holds, nothing but printable characters reaches the
// terminal: no control byte, no byte of a foreign encoding.
TEST(TerminalGlyphs, NoByteIsEverShownAsItIs) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        const TerminalGlyph plain = terminal_glyph(static_cast<uint8_t>(b), false);
        // This holds for line-drawing bytes such as 196 too, so their code_point must also be
        // printable ASCII.
        EXPECT_GE(plain.code_point, 32u) << b;
        EXPECT_LT(plain.code_point, 127u) << b;
        const TerminalGlyph wide = terminal_glyph(static_cast<uint8_t>(b), true);
        // 0x80 to 0x9F are control codes as well, hence the gap up to 0xA0.
        EXPECT_TRUE(wide.code_point >= 32 && wide.code_point != 127 &&
                    (wide.code_point < 0x80 || wide.code_point >= 0xA0))
            << b;
    }
}

// Without UTF-8, 196 comes out as '?' and not 'q', which would read as a plain letter outside the
// line-drawing set.
TEST(TerminalGlyphs, EchoedOutputKeepsLineControlsAndShowsEverythingElse) {
    const struct {
        uint8_t byte;
        bool utf8;
        std::string bytes;
    } cases[] = {
        {'<', true, "<"},        {196, true, "\xE2\x94\x80"},
        {130, true, "\xC3\xA9"}, {27, true, "\xE2\x86\x90"},
        {0, true, " "},          {196, false, "?"},
        {'A', false, "A"},       {8, true, "\b"},
        {13, false, "\r"},       {10, true, "\n"},
    };
    for (const auto& c : cases) {
        // Four bytes hold the longest UTF-8 sequence. The text is taken by its length n, not by a
        // terminator.
        char out[4];
        const size_t n = echo_bytes(c.byte, c.utf8, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << int(c.byte) << (c.utf8 ? " utf8" : "");
    }
    for (int b = 0; b < 256; ++b) {
        if (b == 8 || b == 10 || b == 13) continue;
        for (const bool utf8 : {true, false}) {
            char out[4];
            const size_t n = echo_bytes(static_cast<uint8_t>(b), utf8, out);
            for (size_t i = 0; i < n; ++i) {
                // Where char is signed, 0xE2 would be negative and fail the test against 32.
                const auto u = static_cast<uint8_t>(out[i]);
                EXPECT_TRUE(u >= 32 && u != 127) << b;
                if (!utf8) {
                    EXPECT_LT(u, 128) << b;
                }
            }
        }
    }
}

}  // namespace
}  // namespace hs
