/*
 * Checks the mapping between code page 437 bytes and Unicode, first one character at a time and
 * then for whole strings. The string tests go through two helpers that give the converters a
 * buffer of a chosen capacity, terminator included, and return what was written. The mapping is
 * not one-to-one, so several tests pin down which byte wins when characters share one, and what
 * comes back when there is none.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace hs {
namespace {

// The 0x7f fill means that a zero at out[n] was written by the converter. With a capacity of 0
// that check would only see the string's own terminator, so the tests for it call the converter
// directly.
std::string to_utf8(const std::string& cp437, size_t cap = 1024) {
    std::string out(cap, '\x7f');
    const size_t n = cp437_to_utf8(cp437.c_str(), out.data(), cap);
    EXPECT_EQ(out[n], '\0') << "not terminated";
    EXPECT_EQ(std::strlen(out.c_str()), n);
    out.resize(n);
    return out;
}

std::string to_cp437(const std::string& utf8, size_t cap = 1024) {
    std::string out(cap, '\x7f');
    const size_t n = utf8_to_cp437(utf8.c_str(), out.data(), cap);
    EXPECT_EQ(out[n], '\0') << "not terminated";
    out.resize(n);
    return out;
}

TEST(Cp437Glyphs, ChosenGlyphs) {
    const struct {
        int byte;
        char32_t glyph;
    } cases[] = {
        {0, U' '},        {255, U' '},      {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},
        {16, U'\u25BA'},  {17, U'\u25C4'},  {30, U'\u25B2'},  {31, U'\u25BC'},  {127, U'\u2302'},
        {'A', U'A'},      {128, U'\u00C7'}, {158, U'\u20A7'}, {176, U'\u2591'}, {179, U'\u2502'},
        {193, U'\u2534'}, {196, U'\u2500'}, {201, U'\u2554'}, {218, U'\u250C'}, {219, U'\u2588'},
        {224, U'\u03B1'}, {225, U'\u00DF'}, {230, U'\u00B5'}, {249, U'\u2219'}, {250, U'\u00B7'},
        {254, U'\u25A0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(cp437_glyph(static_cast<uint8_t>(c.byte))),
                  static_cast<uint32_t>(c.glyph))
            << c.byte;
}

// Bytes 0 and 255 have the same blank glyph as 32, so the way back can only give 32 for them.
TEST(Cp437Glyphs, EveryByteButTheBlanksComesBackFromItsGlyph) {
    for (int b = 1; b < 255; ++b)
        EXPECT_EQ(unicode_to_cp437(cp437_glyph(static_cast<uint8_t>(b))), b) << b;
    EXPECT_EQ(unicode_to_cp437(cp437_glyph(0)), ' ');
    EXPECT_EQ(unicode_to_cp437(cp437_glyph(255)), ' ');
}

// A byte can be reached from more than its own glyph: U+00A0 gives 255 although 255 shows as a
// plain space, and beta shares 225 with the sharp s. No form gives -1.
TEST(Cp437Glyphs, ReverseMapping) {
    const struct {
        char32_t cp;
        int byte;
    } cases[] = {
        {0, 0},           {U'\n', 10},      {0x7F, 127},     {U'\u00A0', 255}, {U'\u03B2', 225},
        {U'\u00E9', 130}, {U'\u2500', 196}, {U'\u20AC', -1}, {U'\u00D7', -1},  {0x80, -1},
        {U'\uFFFF', -1},  {0x1F600, -1},    {0x110000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode_to_cp437(c.cp), c.byte) << std::hex << static_cast<uint32_t>(c.cp);
}

TEST(Cp437Text, AllBytesRoundTripThroughUtf8) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = to_utf8(all);
    std::string want = all;
    want.back() = ' ';  // 255 shows as a blank
    EXPECT_EQ(to_cp437(utf8), want);
    // control bytes stay as they are; only the upper half is re-encoded
    EXPECT_EQ(utf8.substr(0, 127), all.substr(0, 127));
}

TEST(Cp437Text, ToUtf8) {
    EXPECT_EQ(to_utf8("\xDA\xC4\xBF"), "\u250C\u2500\u2510");
    EXPECT_EQ(to_utf8("cd \x82t\x82"), "cd \u00E9t\u00E9");
    EXPECT_EQ(to_utf8(""), "");
}

TEST(Cp437Text, ToUtf8NeverSplitsACharacterAtTheBufferEnd) {
    // "a─": 'a' is 1 byte, '─' 3; with the terminator 5 bytes are needed.
    EXPECT_EQ(to_utf8("a\xC4", 5), "a\u2500");
    // After 'a' three bytes are left, one of them for the terminator, so the three-byte line does
    // not fit.
    EXPECT_EQ(to_utf8("a\xC4", 4), "a");
    EXPECT_EQ(to_utf8("a\xC4", 2), "a");
    EXPECT_EQ(to_utf8("a\xC4", 1), "");
    EXPECT_EQ(to_utf8("a\xC4z", 4), "a");  // stops, rather than skipping to 'z'
    char untouched = 'x';
    EXPECT_EQ(cp437_to_utf8("abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
}

// A well-formed character without a form gives one '?' whatever its length. In malformed input a
// cut-off but valid beginning, such as E2 94, gives one in all, while bytes that cannot begin a
// character together give one each.
TEST(Cp437Text, ToCp437MarksWhatHasNoForm) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\u250C\u2500\u2510", "\xDA\xC4\xBF"},
        {"caf\u00E9", "caf\x82"},
        {"\u20AC5", "?5"},             // euro sign
        {"\U0001F600!", "?!"},         // outside the BMP
        {"a\x80z", "a?z"},             // lone continuation byte
        {"\xC0\xAF", "??"},            // overlong '/'
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\xE2\x94", "?"},             // cut short at the end
        {"\xE2\x94x", "?x"},           // cut short by a character
        {"\xFE\xFF", "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_cp437(c.in), c.out) << c.in;
}

TEST(Cp437Text, ToCp437StopsAtTheBufferEnd) {
    // Capacity counts output bytes: two one-byte results and the terminator fill 3, though the
    // input takes 6.
    EXPECT_EQ(to_cp437("\u00E9\u00E9\u00E9", 3), "\x82\x82");
    EXPECT_EQ(to_cp437("abc", 1), "");
    char untouched = 'x';
    EXPECT_EQ(utf8_to_cp437("abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
}

}  // namespace
}  // namespace hs
