// The key decoder on the keys of the progressive-enhancement keyboard
// protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder_checks.h"
#include "platform/terminal/key_decoder.h"

namespace hs {
namespace {

using namespace test;

// The progressive-enhancement keyboard protocol, with its "disambiguate
// escape codes" flag as the program pushes it: Esc and every key with Ctrl
// or Alt come as ESC [ code ; modifiers u; text, Enter, Tab and Backspace
// alone as usual; the function and cursor keys in xterm's forms, F3 as
// ESC [ 13 ~ and F1, F2 and F4 in their CSI forms. Every PC key gives the
// pair it gives from the usual forms.

// Esc, Enter, Tab and Backspace with every modifier, which the protocol
// sends where the usual forms lose them: what the PC gives, so that a
// Shift or Ctrl held by chance changes nothing but what it changes on the
// PC. Where two are held the strongest counts (Alt, Ctrl, Shift).
const std::vector<KeyCase>& modified_control_cases() {
    static const std::vector<KeyCase> cases = {
        {"Shift+Esc", E "[27;2u", C(27)},
        {"Ctrl+Esc", E "[27;5u", C(27)},
        {"Ctrl+Shift+Esc", E "[27;6u", C(27)},
        {"Alt+Esc", E "[27;3u", X(1)},
        {"Ctrl+Alt+Esc", E "[27;7u", X(1)},
        {"Enter", E "[13u", C(13)},
        {"Shift+Enter", E "[13;2u", C(13)},
        {"Ctrl+Enter", E "[13;5u", C(10)},
        {"Ctrl+Shift+Enter", E "[13;6u", C(10)},
        {"Alt+Enter", E "[13;3u", X(28)},
        {"Shift+keypad Enter", E "[57414;2u", C(13)},
        {"Ctrl+keypad Enter", E "[57414;5u", C(10)},
        {"Tab", E "[9u", C(9)},
        {"Shift+Tab", E "[9;2u", X(15)},
        {"Ctrl+Tab", E "[9;5u", X(148)},
        {"Ctrl+Shift+Tab", E "[9;6u", X(148)},
        {"Alt+Tab", E "[9;3u", X(165)},
        {"Backspace", E "[127u", C(8)},
        {"Shift+Backspace", E "[127;2u", C(8)},
        {"Ctrl+Backspace", E "[127;5u", C(127)},
        {"Alt+Backspace", E "[127;3u", X(14)},
        {"Shift+Esc with Num Lock", E "[27;130u", C(27)},
    };
    return cases;
}

const std::vector<KeyCase>& protocol_cases() {
    static const std::vector<KeyCase> cases = [] {
        std::vector<KeyCase> c = {
            // the keys that keep their bytes
            {"protocol", "a", C('a')},
            {"protocol", "A", C('A')},
            {"protocol", "7", C('7')},
            {"protocol", "\r", C(13)},
            {"protocol", "\t", C(9)},
            {"protocol", "\x7f", C(8)},
            // Esc, at once
            {"protocol", E "[27u", C(27)},
            // F1-F10, alone and with Shift, Ctrl and Alt
            {"protocol", E "[P", X(59)},
            {"protocol", E "[Q", X(60)},
            {"protocol", E "[13~", X(61)},
            {"protocol", E "[R", X(61)},  // F3 in the protocol's first versions
            {"protocol", E "[S", X(62)},
            {"protocol", E "[15~", X(63)},
            {"protocol", E "[17~", X(64)},
            {"protocol", E "[18~", X(65)},
            {"protocol", E "[19~", X(66)},
            {"protocol", E "[20~", X(67)},
            {"protocol", E "[21~", X(68)},
            {"protocol", E "[1;2P", X(84)},
            {"protocol", E "[13;2~", X(86)},
            {"protocol", E "[21;2~", X(93)},
            {"protocol", E "[1;5Q", X(95)},
            {"protocol", E "[13;5~", X(96)},
            {"protocol", E "[21;5~", X(103)},
            {"protocol", E "[1;3S", X(107)},
            {"protocol", E "[13;3~", X(106)},
            {"protocol", E "[21;3~", X(113)},
            {"protocol", E "[13;7~", X(106)},  // Ctrl+Alt: Alt counts
            // the cursor block, alone and with modifiers
            {"protocol", E "[H", X(71)},
            {"protocol", E "[A", X(72)},
            {"protocol", E "[5~", X(73)},
            {"protocol", E "[D", X(75)},
            {"protocol", E "[C", X(77)},
            {"protocol", E "[F", X(79)},
            {"protocol", E "[B", X(80)},
            {"protocol", E "[6~", X(81)},
            {"protocol", E "[2~", X(82)},
            {"protocol", E "[3~", X(83)},
            {"protocol", E "[1;5D", X(115)},
            {"protocol", E "[1;5C", X(116)},
            {"protocol", E "[1;5F", X(117)},
            {"protocol", E "[6;5~", X(118)},
            {"protocol", E "[1;5H", X(119)},
            {"protocol", E "[5;5~", X(132)},
            {"protocol", E "[3;5~", X(147)},
            {"protocol", E "[1;3A", X(152)},
            {"protocol", E "[2;3~", X(162)},
            {"protocol", E "[1;2B", X(180)},
            // Alt and Ctrl with the keys that type
            {"protocol", E "[97;4u", X(30)},    // Alt+Shift+A
            {"protocol", E "[49;3u", X(120)},   // Alt+1
            {"protocol", E "[48;3u", X(129)},   // Alt+0
            {"protocol", E "[45;3u", X(130)},   // Alt+-
            {"protocol", E "[61;3u", X(131)},   // Alt+=
            {"protocol", E "[91;3u", X(26)},    // Alt+[
            {"protocol", E "[93;3u", X(27)},    // Alt+]
            {"protocol", E "[59;3u", X(39)},    // Alt+;
            {"protocol", E "[39;3u", X(40)},    // Alt+'
            {"protocol", E "[96;3u", X(41)},    // Alt+`
            {"protocol", E "[92;3u", X(43)},    // Alt+backslash
            {"protocol", E "[44;3u", X(51)},    // Alt+,
            {"protocol", E "[46;3u", X(52)},    // Alt+.
            {"protocol", E "[47;3u", X(53)},    // Alt+/
            {"protocol", E "[91;5u", C(27)},    // Ctrl+[ is Esc
            {"protocol", E "[92;5u", C(28)},    // Ctrl+backslash
            {"protocol", E "[93;5u", C(29)},    // Ctrl+]
            {"protocol", E "[47;5u", C(31)},    // Ctrl+/
            {"protocol", E "[51;5u", C(27)},    // Ctrl+3
            {"protocol", E "[56;5u", C(8)},     // Ctrl+8, DEL in the usual form
            {"protocol", E "[104;5u", C(8)},    // Ctrl+H
            {"protocol", E "[105;5u", C(9)},    // Ctrl+I
            {"protocol", E "[109;5u", C(13)},   // Ctrl+M
            {"protocol", E "[91;7u", X(1)},     // Ctrl+Alt+[: Alt+Esc, as ESC ESC
            {"protocol", E "[105;7u", X(165)},  // Ctrl+Alt+I: Alt+Tab
            {"protocol", E "[97;2u", C('A')},   // Shift+A, should a terminal send it so
            {"protocol", E "[49;2u", C('!')},   // Shift+1
            {"protocol", E "[233u", C(130)},    // é
            // the keypad's own codes
            {"protocol", E "[57399u", C('0')},
            {"protocol", E "[57408u", C('9')},
            {"protocol", E "[57413u", C('+')},
            {"protocol", E "[57414u", C(13)},  // keypad Enter
            {"protocol", E "[57414;3u", X(28)},
            {"protocol", E "[57400;3u", X(120)},
            {"protocol", E "[57417u", X(75)},
            {"protocol", E "[57419u", X(72)},
            {"protocol", E "[57421u", X(73)},
            {"protocol", E "[57423;5u", X(119)},
            {"protocol", E "[57425u", X(82)},
            {"protocol", E "[57426u", X(83)},
            {"protocol", E "[57427u", X(76)},  // the middle key, 5 without Num Lock
            {"protocol", E "[57427;5u", X(143)},
            // Caps Lock and Num Lock say nothing about the key
            {"protocol", E "[27;65u", C(27)},
            {"protocol", E "[27;129u", C(27)},
            {"protocol", E "[97;133u", C(1)},
            {"protocol", E "[1;129A", X(72)},
            {"protocol", E "[1;133D", X(115)},
            // repeats count; alternate keys and text are left aside
            {"protocol", E "[97;5:2u", C(1)},
            {"protocol", E "[97;5:1u", C(1)},
            {"protocol", E "[97:65;2u", C('A')},
            {"protocol", E "[97::97;5u", C(1)},
            {"protocol", E "[97;1;97u", C('a')},
        };
        // Ctrl and Alt with every letter
        const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const int kFirst[] = {16, 30, 44};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; kRows[r][i] != '\0'; ++i) {
                const int letter = kRows[r][i];
                const std::string code = std::to_string(letter);
                c.push_back({"protocol", E "[" + code + ";5u", C(letter - 'a' + 1)});
                c.push_back({"protocol", E "[" + code + ";3u", X(kFirst[r] + i)});
            }
        // Alt with every digit
        for (int digit = 0; digit <= 9; ++digit)
            c.push_back({"protocol", E "[" + std::to_string('0' + digit) + ";3u",
                         X(digit == 0 ? 129 : 119 + digit)});
        for (const KeyCase& k : modified_control_cases()) c.push_back(k);
        return c;
    }();
    return cases;
}

TEST(KeyDecoderProtocol, EveryPcKeyInTheProtocolsEncoding) {
    expect_keys(protocol_cases());
}

// The same keys without the protocol give the same, where the terminal's
// usual form tells the modifier at all.
TEST(KeyDecoderProtocol, ModifiedControlKeysGiveWhatTheirUsualFormsGive) {
    const KeyDecoder d;
    const struct {
        const char* protocol;
        const char* usual;
    } pairs[] = {
        {E "[27;3u", E E},   {E "[13;3u", E "\r"}, {E "[9;2u", E "[Z"},
        {E "[9;3u", E "\t"}, {E "[127u", "\x7f"},  {E "[127;3u", E "\x7f"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(show(p.protocol));
        const DecodeResult usual = decode(d, p.usual, true);
        ASSERT_TRUE(usual.have_key);
        expect_key(d, {"protocol", p.protocol, usual.key});
    }
}

// The combinations whose usual form gives no PC key give none here either.
TEST(KeyDecoderProtocol, CombinationsWithoutAPcKeyGiveNothing) {
    const KeyDecoder d;
    for (const char* s : {
             E "[97;6u",    // Ctrl+Shift+A
             E "[97;7u",    // Ctrl+Alt+A: Esc and Ctrl+A, which has no Alt code
             E "[97;8u",    // Ctrl+Alt+Shift+A
             E "[32;5u",    // Ctrl+space: a NUL
             E "[50;5u",    // Ctrl+2: a NUL
             E "[49;4u",    // Alt+Shift+1: Alt+!
             E "[233;3u",   // Alt with a letter beyond ASCII
             E "[97;17u",   // Hyper
             E "[97;33u",   // Meta
             E "[97;5:3u",  // a key let go
             E "[27;9u",    // Super+Esc
             E "[57358u",   // Caps Lock itself
             E "[8364u",    // a character without a code page 437 form
             E "[9731u",    // the picture of a control byte
             E "[1u",       // a control code
             E "[u",        // no code
             E "[97;0u",    // no such modifier
             E "[97;257u",  //
         })
        expect_swallowed(d, s);
}

TEST(KeyDecoderProtocol, TheProtocolsKeysInAStreamOfEveryReadSize) {
    std::string input;
    std::vector<Pair> want;
    for (const KeyCase& c : protocol_cases()) {
        input += c.bytes;
        want.push_back(pair_of(c.key));
    }
    expect_keys_in_reads_of(input, want, {1, 2, 3, 4, 7, 1000});
}

}  // namespace
}  // namespace hs
