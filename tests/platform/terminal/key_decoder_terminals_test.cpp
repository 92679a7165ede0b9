// The key decoder on the keys of each terminal family: xterm, screen and
// tmux, rxvt, the Linux console, vt100 and vt220.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder_checks.h"
#include "platform/terminal/key_decoder.h"

namespace hs {
namespace {

using namespace test;

const std::vector<KeyCase>& xterm_cases() {
    static const std::vector<KeyCase> cases = {
        {"xterm", E "OP", X(59)},
        {"xterm", E "OQ", X(60)},
        {"xterm", E "OR", X(61)},
        {"xterm", E "OS", X(62)},
        {"xterm", E "[15~", X(63)},
        {"xterm", E "[17~", X(64)},
        {"xterm", E "[18~", X(65)},
        {"xterm", E "[19~", X(66)},
        {"xterm", E "[20~", X(67)},
        {"xterm", E "[21~", X(68)},
        // Shift, Ctrl and Alt with function keys
        {"xterm", E "[1;2P", X(84)},
        {"xterm", E "[1;2Q", X(85)},
        {"xterm", E "[1;2R", X(86)},
        {"xterm", E "[1;2S", X(87)},
        {"xterm", E "[15;2~", X(88)},
        {"xterm", E "[17;2~", X(89)},
        {"xterm", E "[18;2~", X(90)},
        {"xterm", E "[19;2~", X(91)},
        {"xterm", E "[20;2~", X(92)},
        {"xterm", E "[21;2~", X(93)},
        {"xterm", E "[1;5P", X(94)},
        {"xterm", E "[1;5Q", X(95)},
        {"xterm", E "[1;5R", X(96)},
        {"xterm", E "[1;5S", X(97)},
        {"xterm", E "[15;5~", X(98)},
        {"xterm", E "[17;5~", X(99)},
        {"xterm", E "[18;5~", X(100)},
        {"xterm", E "[19;5~", X(101)},
        {"xterm", E "[20;5~", X(102)},
        {"xterm", E "[21;5~", X(103)},
        {"xterm", E "[1;3P", X(104)},
        {"xterm", E "[1;3Q", X(105)},
        {"xterm", E "[1;3R", X(106)},
        {"xterm", E "[1;3S", X(107)},
        {"xterm", E "[15;3~", X(108)},
        {"xterm", E "[17;3~", X(109)},
        {"xterm", E "[18;3~", X(110)},
        {"xterm", E "[19;3~", X(111)},
        {"xterm", E "[20;3~", X(112)},
        {"xterm", E "[21;3~", X(113)},
        // cursor keys, normal and application mode
        {"xterm", E "[H", X(71)},
        {"xterm", E "OH", X(71)},
        {"xterm", E "[A", X(72)},
        {"xterm", E "OA", X(72)},
        {"xterm", E "[5~", X(73)},
        {"xterm", E "[D", X(75)},
        {"xterm", E "OD", X(75)},
        {"xterm", E "[C", X(77)},
        {"xterm", E "OC", X(77)},
        {"xterm", E "[F", X(79)},
        {"xterm", E "OF", X(79)},
        {"xterm", E "[B", X(80)},
        {"xterm", E "OB", X(80)},
        {"xterm", E "[6~", X(81)},
        {"xterm", E "[2~", X(82)},
        {"xterm", E "[3~", X(83)},
        // Ctrl with cursor keys
        {"xterm", E "[1;5D", X(115)},
        {"xterm", E "[1;5C", X(116)},
        {"xterm", E "[1;5F", X(117)},
        {"xterm", E "[6;5~", X(118)},
        {"xterm", E "[1;5H", X(119)},
        {"xterm", E "[5;5~", X(132)},
        {"xterm", E "[1;5A", X(141)},
        {"xterm", E "[1;5B", X(145)},
        {"xterm", E "[2;5~", X(146)},
        {"xterm", E "[3;5~", X(147)},
        // Alt with cursor keys
        {"xterm", E "[1;3H", X(151)},
        {"xterm", E "[1;3A", X(152)},
        {"xterm", E "[5;3~", X(153)},
        {"xterm", E "[1;3D", X(155)},
        {"xterm", E "[1;3C", X(157)},
        {"xterm", E "[1;3F", X(159)},
        {"xterm", E "[1;3B", X(160)},
        {"xterm", E "[6;3~", X(161)},
        {"xterm", E "[2;3~", X(162)},
        {"xterm", E "[3;3~", X(163)},
        // Shift with cursor keys
        {"xterm", E "[1;2H", X(171)},
        {"xterm", E "[1;2A", X(172)},
        {"xterm", E "[5;2~", X(173)},
        {"xterm", E "[1;2D", X(175)},
        {"xterm", E "[1;2C", X(177)},
        {"xterm", E "[1;2F", X(179)},
        {"xterm", E "[1;2B", X(180)},
        {"xterm", E "[6;2~", X(181)},
        {"xterm", E "[2;2~", X(182)},
        {"xterm", E "[3;2~", X(183)},
        // two or more modifiers: Alt before Ctrl before Shift; Meta as Alt
        {"xterm", E "[1;4A", X(152)},
        {"xterm", E "[1;6D", X(115)},
        {"xterm", E "[1;7C", X(157)},
        {"xterm", E "[1;8H", X(151)},
        {"xterm", E "[1;6P", X(94)},
        {"xterm", E "[15;4~", X(108)},
        {"xterm", E "[21;7~", X(113)},
        {"xterm", E "[6;6~", X(118)},
        {"xterm", E "[1;10A", X(152)},
        // Shift+Tab
        {"xterm", E "[Z", X(15)},
        // keypad in application mode
        {"xterm", E "Op", C('0')},
        {"xterm", E "Oq", C('1')},
        {"xterm", E "Or", C('2')},
        {"xterm", E "Os", C('3')},
        {"xterm", E "Ot", C('4')},
        {"xterm", E "Ou", C('5')},
        {"xterm", E "Ov", C('6')},
        {"xterm", E "Ow", C('7')},
        {"xterm", E "Ox", C('8')},
        {"xterm", E "Oy", C('9')},
        {"xterm", E "OM", C(13)},
        {"xterm", E "Ok", C('+')},
        {"xterm", E "Om", C('-')},
        {"xterm", E "Oj", C('*')},
        {"xterm", E "Oo", C('/')},
        {"xterm", E "On", C('.')},
        // Alt with digits and the other keys the PC gives Alt codes for
        {"xterm", E "1", X(120)},
        {"xterm", E "2", X(121)},
        {"xterm", E "5", X(124)},
        {"xterm", E "9", X(128)},
        {"xterm", E "0", X(129)},
        {"xterm", E "-", X(130)},
        {"xterm", E "=", X(131)},
        {"xterm", E "]", X(27)},
        {"xterm", E ";", X(39)},
        {"xterm", E "'", X(40)},
        {"xterm", E "`", X(41)},
        {"xterm", E "\\", X(43)},
        {"xterm", E ",", X(51)},
        {"xterm", E ".", X(52)},
        {"xterm", E "/", X(53)},
        {"xterm", E "\x7f", X(14)},
        {"xterm", E "\b", X(14)},
        {"xterm", E "\r", X(28)},
        {"xterm", E "\t", X(165)},
        // character keys
        {"xterm", "\r", C(13)},
        {"xterm", "\t", C(9)},
        {"xterm", "\x7f", C(8)},
        {"xterm", "\b", C(8)},
        {"xterm", "a", C('a')},
        {"xterm", "Z", C('Z')},
        {"xterm", " ", C(' ')},
        {"xterm", "~", C('~')},
        {"xterm", "\x1c", C(28)},
        {"xterm", "\x1f", C(31)},
    };
    return cases;
}

const std::vector<KeyCase>& screen_cases() {
    static const std::vector<KeyCase> cases = {
        {"screen", E "[1~", X(71)},
        {"screen", E "[4~", X(79)},
        {"screen", E "OA", X(72)},
        {"screen", E "OB", X(80)},
        {"screen", E "OC", X(77)},
        {"screen", E "OD", X(75)},
        {"screen", E "[A", X(72)},
        {"screen", E "[D", X(75)},
        {"screen", E "[2~", X(82)},
        {"screen", E "[3~", X(83)},
        {"screen", E "[5~", X(73)},
        {"screen", E "[6~", X(81)},
        {"screen", E "OP", X(59)},
        {"screen", E "OQ", X(60)},
        {"screen", E "OR", X(61)},
        {"screen", E "OS", X(62)},
        {"screen", E "[11~", X(59)},
        {"screen", E "[12~", X(60)},
        {"screen", E "[13~", X(61)},
        {"screen", E "[14~", X(62)},
        {"screen", E "[15~", X(63)},
        {"screen", E "[17~", X(64)},
        {"screen", E "[18~", X(65)},
        {"screen", E "[19~", X(66)},
        {"screen", E "[20~", X(67)},
        {"screen", E "[21~", X(68)},
        // tmux passes xterm's modified keys on
        {"tmux", E "[1;5D", X(115)},
        {"tmux", E "[1;5C", X(116)},
        {"tmux", E "[1;5H", X(119)},
        {"tmux", E "[1;5F", X(117)},
        {"tmux", E "[5;5~", X(132)},
        {"tmux", E "[6;5~", X(118)},
        {"tmux", E "[1;2P", X(84)},
        {"tmux", E "[1;3A", X(152)},
        {"tmux", E "[Z", X(15)},
        // screen sends Alt as Esc before the key
        {"screen", E E "OA", X(152)},
        {"screen", E E "[1~", X(151)},
        {"screen", E "x", X(45)},
    };
    return cases;
}

const std::vector<KeyCase>& rxvt_cases() {
    static const std::vector<KeyCase> cases = {
        {"rxvt", E "[11~", X(59)},
        {"rxvt", E "[12~", X(60)},
        {"rxvt", E "[13~", X(61)},
        {"rxvt", E "[14~", X(62)},
        {"rxvt", E "[15~", X(63)},
        {"rxvt", E "[17~", X(64)},
        {"rxvt", E "[18~", X(65)},
        {"rxvt", E "[19~", X(66)},
        {"rxvt", E "[20~", X(67)},
        {"rxvt", E "[21~", X(68)},
        {"rxvt", E "[7~", X(71)},
        {"rxvt", E "[8~", X(79)},
        {"rxvt", E "[2~", X(82)},
        {"rxvt", E "[3~", X(83)},
        {"rxvt", E "[5~", X(73)},
        {"rxvt", E "[6~", X(81)},
        {"rxvt", E "[A", X(72)},
        {"rxvt", E "[B", X(80)},
        {"rxvt", E "[C", X(77)},
        {"rxvt", E "[D", X(75)},
        // Shift and Ctrl with arrows
        {"rxvt", E "[a", X(172)},
        {"rxvt", E "[b", X(180)},
        {"rxvt", E "[c", X(177)},
        {"rxvt", E "[d", X(175)},
        {"rxvt", E "Oa", X(141)},
        {"rxvt", E "Ob", X(145)},
        {"rxvt", E "Oc", X(116)},
        {"rxvt", E "Od", X(115)},
        // Ctrl (^), Shift ($) and Ctrl+Shift (@) with the other cursor keys
        {"rxvt", E "[7^", X(119)},
        {"rxvt", E "[8^", X(117)},
        {"rxvt", E "[5^", X(132)},
        {"rxvt", E "[6^", X(118)},
        {"rxvt", E "[2^", X(146)},
        {"rxvt", E "[3^", X(147)},
        {"rxvt", E "[7$", X(171)},
        {"rxvt", E "[8$", X(179)},
        {"rxvt", E "[5$", X(173)},
        {"rxvt", E "[6$", X(181)},
        {"rxvt", E "[2$", X(182)},
        {"rxvt", E "[3$", X(183)},
        {"rxvt", E "[7@", X(119)},
        // Shift+F3-F10 and Ctrl+F1-F10
        {"rxvt", E "[25~", X(86)},
        {"rxvt", E "[26~", X(87)},
        {"rxvt", E "[28~", X(88)},
        {"rxvt", E "[29~", X(89)},
        {"rxvt", E "[31~", X(90)},
        {"rxvt", E "[32~", X(91)},
        {"rxvt", E "[33~", X(92)},
        {"rxvt", E "[34~", X(93)},
        {"rxvt", E "[11^", X(94)},
        {"rxvt", E "[12^", X(95)},
        {"rxvt", E "[13^", X(96)},
        {"rxvt", E "[14^", X(97)},
        {"rxvt", E "[15^", X(98)},
        {"rxvt", E "[17^", X(99)},
        {"rxvt", E "[18^", X(100)},
        {"rxvt", E "[19^", X(101)},
        {"rxvt", E "[20^", X(102)},
        {"rxvt", E "[21^", X(103)},
        {"rxvt", E "[25^", X(96)},
        {"rxvt", E "[34@", X(103)},
        // Alt as Esc before the key's sequence
        {"rxvt", E E "[A", X(152)},
        {"rxvt", E E "[11~", X(104)},
        {"rxvt", E E "[21~", X(113)},
        {"rxvt", E E "[7~", X(151)},
        {"rxvt", E E "[8~", X(159)},
        {"rxvt", E E "Oa", X(152)},
        {"rxvt", E E "[3$", X(163)},
        {"rxvt", E E "[25~", X(106)},
        {"rxvt", E "a", X(30)},
        // keypad in application mode
        {"rxvt", E "Op", C('0')},
        {"rxvt", E "Oy", C('9')},
        {"rxvt", E "OM", C(13)},
    };
    return cases;
}

const std::vector<KeyCase>& linux_cases() {
    static const std::vector<KeyCase> cases = {
        {"linux", E "[[A", X(59)},   {"linux", E "[[B", X(60)},  {"linux", E "[[C", X(61)},
        {"linux", E "[[D", X(62)},   {"linux", E "[[E", X(63)},  {"linux", E "[17~", X(64)},
        {"linux", E "[18~", X(65)},  {"linux", E "[19~", X(66)}, {"linux", E "[20~", X(67)},
        {"linux", E "[21~", X(68)},  {"linux", E "[1~", X(71)},  {"linux", E "[4~", X(79)},
        {"linux", E "[2~", X(82)},   {"linux", E "[3~", X(83)},  {"linux", E "[5~", X(73)},
        {"linux", E "[6~", X(81)},   {"linux", E "[A", X(72)},   {"linux", E "[B", X(80)},
        {"linux", E "[C", X(77)},    {"linux", E "[D", X(75)},   {"linux", E E "[[A", X(104)},
        {"linux", E E "[B", X(160)}, {"linux", E "m", X(50)},    {"linux", "\x7f", C(8)},
    };
    return cases;
}

const std::vector<KeyCase>& vt_cases() {
    static const std::vector<KeyCase> cases = {
        {"vt100", E "OP", X(59)},   {"vt100", E "OQ", X(60)},   {"vt100", E "OR", X(61)},
        {"vt100", E "OS", X(62)},   {"vt100", E "OA", X(72)},   {"vt100", E "OB", X(80)},
        {"vt100", E "OC", X(77)},   {"vt100", E "OD", X(75)},   {"vt100", E "[A", X(72)},
        {"vt100", E "[D", X(75)},   {"vt100", E "Op", C('0')},  {"vt100", E "Oq", C('1')},
        {"vt100", E "Or", C('2')},  {"vt100", E "Os", C('3')},  {"vt100", E "Ot", C('4')},
        {"vt100", E "Ou", C('5')},  {"vt100", E "Ov", C('6')},  {"vt100", E "Ow", C('7')},
        {"vt100", E "Ox", C('8')},  {"vt100", E "Oy", C('9')},  {"vt100", E "OM", C(13)},
        {"vt100", E "Ol", C(',')},  {"vt100", E "Om", C('-')},  {"vt100", E "On", C('.')},
        {"vt220", E "[17~", X(64)}, {"vt220", E "[18~", X(65)}, {"vt220", E "[19~", X(66)},
        {"vt220", E "[20~", X(67)}, {"vt220", E "[21~", X(68)}, {"vt220", E "[1~", X(71)},
        {"vt220", E "[4~", X(79)},  {"vt220", E "[2~", X(82)},  {"vt220", E "[3~", X(83)},
        {"vt220", E "[5~", X(73)},  {"vt220", E "[6~", X(81)},
    };
    return cases;
}

TEST(KeyDecoderTerminals, Xterm) {
    expect_keys(xterm_cases());
}
TEST(KeyDecoderTerminals, ScreenAndTmux) {
    expect_keys(screen_cases());
}
TEST(KeyDecoderTerminals, Rxvt) {
    expect_keys(rxvt_cases());
}
TEST(KeyDecoderTerminals, LinuxConsole) {
    expect_keys(linux_cases());
}
TEST(KeyDecoderTerminals, LinuxConsoleShiftedFunctionKeys) {
    // The console's Shift+F1-F8 are the codes rxvt gives Shift+F3-F10.
    KeyDecoder console;
    console.set_linux_console(true);
    const KeyCase cases[] = {
        {"linux", E "[25~", X(84)},
        {"linux", E "[26~", X(85)},
        {"linux", E "[28~", X(86)},
        {"linux", E "[29~", X(87)},
        {"linux", E "[31~", X(88)},
        {"linux", E "[32~", X(89)},
        {"linux", E "[33~", X(90)},
        {"linux", E "[34~", X(91)},
        // Unshifted keys and Alt are as everywhere.
        {"linux", E "[21~", X(68)},
        {"linux", E E "[[A", X(104)},
        {"linux", E "[1;2P", X(84)},
        // The console's numbers are its keys, whatever comes with them:
        // Alt with Shift+F1 is Alt+F1, and xterm's Shift+F3 stays Shift+F3.
        {"linux", E E "[25~", X(104)},
        {"linux", E "[1;2R", X(86)},
    };
    for (const KeyCase& c : cases) expect_key(console, c);
    expect_key(KeyDecoder(), {"rxvt", E "[25~", X(86)});
}

TEST(KeyDecoderTerminals, Vt100AndVt220) {
    expect_keys(vt_cases());
}

// The number pad of each terminal as it sends it with the program's keypad
// mode on, with Num Lock off (its cursor block and middle key) and on (its
// digits): every key gives the PC key it is, so that a pad arrow never
// types the digit that would start an operation key. What each terminal
// sends was taken from xterm 379, st 0.9, rxvt-unicode 9.30, kitty 0.26
// (without its keyboard protocol; with it in key_decoder_protocol_test.cpp),
// Alacritty 0.11 and the Linux console.
struct PadCase {
    const char* term;
    const char* key;  // the pad key, with Num Lock off unless it says so
    std::string bytes;
    Keystroke gives;
};

const std::vector<PadCase>& pad_cases() {
    static const std::vector<PadCase> cases = {
        // xterm, kitty and Alacritty: the cursor keys' own sequences; the
        // middle key in application cursor mode and in normal mode
        {"xterm-256color", "Up", E "OA", X(72)},
        {"xterm-256color", "Down", E "OB", X(80)},
        {"xterm-256color", "Left", E "OD", X(75)},
        {"xterm-256color", "Right", E "OC", X(77)},
        {"xterm-256color", "Home", E "OH", X(71)},
        {"xterm-256color", "End", E "OF", X(79)},
        {"xterm-256color", "PgUp", E "[5~", X(73)},
        {"xterm-256color", "PgDn", E "[6~", X(81)},
        {"xterm-256color", "Ins", E "[2~", X(82)},
        {"xterm-256color", "Del", E "[3~", X(83)},
        {"xterm-256color", "5", E "OE", X(76)},
        {"xterm-256color", "5 (normal cursor mode)", E "[E", X(76)},
        {"xterm-256color", "Ctrl+5", E "[1;5E", X(143)},
        {"xterm-256color", "Shift+5", E "[1;2E", X(176)},
        {"xterm-256color", "Alt+5", E "[1;3E", {}},
        {"xterm-256color", "Enter", E "OM", C(13)},
        {"xterm-256color", "+", E "Ok", C('+')},
        {"xterm-256color", "/", E "Oo", C('/')},
        // xterm told not to send plain digits (numLock: false) sends the
        // digits so, with Num Lock on
        {"xterm-256color", "8, Num Lock on", E "Ox", C('8')},
        {"xterm-256color", "5, Num Lock on", E "Ou", C('5')},
        {"xterm-256color", "., Num Lock on", E "On", C('.')},
        {"xterm-kitty", "5", E "OE", X(76)},
        {"alacritty", "Up", E "OA", X(72)},
        // st: the arrows as the finals of keypad digits, the rest as the
        // grey keys, the middle key as ESC [ E
        {"st-256color", "Up", E "Ox", X(72)},
        {"st-256color", "Down", E "Or", X(80)},
        {"st-256color", "Left", E "Ot", X(75)},
        {"st-256color", "Right", E "Ov", X(77)},
        {"st-256color", "Home", E "[1~", X(71)},
        {"st-256color", "End", E "[4~", X(79)},
        {"st-256color", "Ctrl+End", E "[1;5F", X(117)},
        {"st-256color", "PgUp", E "[5~", X(73)},
        {"st-256color", "PgDn", E "[6~", X(81)},
        {"st-256color", "Ins", E "[2~", X(82)},
        {"st-256color", "Del", E "[3~", X(83)},
        {"st-256color", "5", E "[E", X(76)},
        {"st", "Up", E "Ox", X(72)},
        // rxvt-unicode: the whole pad as the finals of keypad digits
        {"rxvt-unicode-256color", "Up", E "Ox", X(72)},
        {"rxvt-unicode-256color", "Down", E "Or", X(80)},
        {"rxvt-unicode-256color", "Left", E "Ot", X(75)},
        {"rxvt-unicode-256color", "Right", E "Ov", X(77)},
        {"rxvt-unicode-256color", "Home", E "Ow", X(71)},
        {"rxvt-unicode-256color", "End", E "Oq", X(79)},
        {"rxvt-unicode-256color", "PgUp", E "Oy", X(73)},
        {"rxvt-unicode-256color", "PgDn", E "Os", X(81)},
        {"rxvt-unicode-256color", "5", E "Ou", X(76)},
        {"rxvt-unicode-256color", "Ins", E "Op", X(82)},
        {"rxvt-unicode-256color", "Del", E "On", X(83)},
        {"rxvt-unicode-256color", "Enter", E "OM", C(13)},
        {"rxvt-unicode-256color", "+", E "Ok", C('+')},
        {"rxvt-unicode-256color", "-", E "Om", C('-')},
        {"rxvt-unicode-256color", "*", E "Oj", C('*')},
        {"rxvt-unicode-256color", "/", E "Oo", C('/')},
        {"rxvt-unicode-256color", "Alt+Up", E E "Ox", X(152)},
        {"rxvt-unicode-256color", "Shift+Up", E "[a", X(172)},
        {"rxvt-unicode", "Home", E "Ow", X(71)},
        {"rxvt", "End", E "Oq", X(79)},
        // screen and tmux send what their own descriptions say: a digit
        // comes as the digit's final
        {"tmux-256color", "8", E "Ox", C('8')},
        {"screen", "1", E "Oq", C('1')},
        {"vt100", "7", E "Ow", C('7')},
        {"linux", "7", E "Ow", C('7')},
    };
    return cases;
}

// The decoder as the terminal backend sets it up for the terminal: the
// Linux console's middle key comes from its terminfo entry (kb2).
KeyDecoder decoder_for(const char* term) {
    KeyDecoder d;
    d.set_keypad_cursor_block(keypad_sends_cursor_block(term));
    if (std::string(term) == "linux") d.add_sequence(E "[G", X(76));
    return d;
}

TEST(KeyDecoderTerminals, TheNumberPadGivesThePcKeyItIsInEachTerminal) {
    for (const PadCase& c : pad_cases()) {
        SCOPED_TRACE(std::string(c.term) + ", " + c.key);
        const KeyDecoder d = decoder_for(c.term);
        if (c.gives == Keystroke{})
            expect_swallowed(d, c.bytes);
        else
            expect_key(d, {c.term, c.bytes, c.gives});
    }
    expect_key(decoder_for("linux"), {"linux", E "[G", X(76)});
    // With Num Lock on, every terminal here types the digits themselves.
    for (const char* term : {"xterm-256color", "st-256color", "rxvt-unicode-256color"})
        expect_key(decoder_for(term), {term, "8", C('8')});
}

// Only the names of st and rxvt, alone or with a '-' and more, are the
// terminals whose pad sends its cursor block so.
TEST(KeyDecoderTerminals, TheTerminalsWhosePadSendsItsCursorBlockAreNamed) {
    for (const char* term : {"st", "st-256color", "st-meta", "rxvt", "rxvt-unicode",
                             "rxvt-unicode-256color", "rxvt-256color"})
        EXPECT_TRUE(keypad_sends_cursor_block(term)) << term;
    for (const char* term : std::initializer_list<const char*>{
             "xterm-256color", "screen", "screen.rxvt", "tmux-256color", "stv52", "sterm", "linux",
             "vt100", "xterm-kitty", "alacritty", "", nullptr})
        EXPECT_FALSE(keypad_sends_cursor_block(term)) << (term ? term : "(null)");
}

// The console's entries carry its versions and variants, with a '-' or
// without one.
TEST(KeyDecoderTerminals, EveryEntryOfTheLinuxConsoleIsNamedSo) {
    for (const char* term :
         {"linux", "linux-16color", "linux-basic", "linux2.6", "linux3.0", "linux+sfkeys"})
        EXPECT_TRUE(names_linux_console(term)) << term;
    for (const char* term : std::initializer_list<const char*>{"xterm-256color", "screen.linux",
                                                               "vt100", "lin", "", nullptr})
        EXPECT_FALSE(names_linux_console(term)) << (term ? term : "(null)");
}

TEST(KeyDecoderTerminals, AltWithEveryLetterGivesItsPcScanCode) {
    // The PC keyboard's rows, in the order their Alt codes run.
    const struct {
        const char* row;
        int first;
    } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    std::vector<KeyCase> cases;
    for (const auto& r : rows)
        for (int i = 0; r.row[i] != '\0'; ++i) {
            const char c = r.row[i];
            cases.push_back({"alt", std::string(E) + c, X(r.first + i)});
            // Alt with Shift gives the same code; ESC O is left to the timing tests
            if (c != 'o') cases.push_back({"alt", std::string(E) + char(c - 32), X(r.first + i)});
        }
    expect_keys(cases);
}

TEST(KeyDecoderTerminals, CtrlWithEveryLetterPassesThrough) {
    std::vector<KeyCase> cases;
    for (int c = 1; c <= 26; ++c) cases.push_back({"ctrl", std::string(1, char(c)), C(c)});
    expect_keys(cases);
}

// All the sequences above in one stream, cut into reads of every size: the
// keys come out in order, none lost, none merged with its neighbour.
TEST(KeyDecoderTerminals, StreamOfAllSequencesInAnyReadSize) {
    std::string input;
    std::vector<Pair> want;
    for (const auto* table :
         {&xterm_cases(), &screen_cases(), &rxvt_cases(), &linux_cases(), &vt_cases()})
        for (const KeyCase& c : *table) {
            input += c.bytes;
            want.push_back(pair_of(c.key));
            input += E "[24~";  // F12 between them, swallowed
        }
    expect_keys_in_reads_of(input, want, {1, 2, 3, 5, 8, 13, 1000});
}

}  // namespace
}  // namespace hs
