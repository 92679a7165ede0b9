#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/scan_codes.h"
#include "platform/text/cp437.h"

namespace hs {
namespace {

#define E "\033"

using Pair = std::pair<int, int>;  // (character, scan code), printed readably on failure

Pair pair_of(Keystroke k) {
    return {k.ch, k.scan};
}
Keystroke X(int scan) {
    return extended_key(static_cast<uint8_t>(scan));
}
Keystroke C(int ch) {
    return plain_key(static_cast<uint8_t>(ch));
}

DecodeResult decode(const KeyDecoder& d, const std::string& bytes, bool final) {
    return d.decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), final);
}

struct Fed {
    std::vector<Pair> keys;
    std::vector<TerminalReport> reports;
    size_t consumed = 0;
};

// Feeds input to the decoder as the terminal reader does: `chunk` bytes
// arrive at a time; a decode that asks for more waits for the next chunk,
// and when none comes (or, with timeouts, whenever it asks) it decides with
// final. Checks on every call that the decoder makes progress.
Fed feed(const KeyDecoder& d, const std::string& input, size_t chunk, bool timeouts = false) {
    Fed out;
    std::string pending;
    size_t next = 0;
    auto take = [&] {
        pending += input.substr(next, chunk);
        next = std::min(input.size(), next + chunk);
    };
    while (next < input.size() || !pending.empty()) {
        if (pending.empty()) {
            take();
            continue;
        }
        DecodeResult r = decode(d, pending, false);
        if (r.need_more) {
            EXPECT_EQ(r.consumed, 0u);
            EXPECT_FALSE(r.have_key);
            EXPECT_LT(pending.size(),
                      r.report_pending ? KeyDecoder::kLongestReport : KeyDecoder::kLongestSequence)
                << "waits beyond the longest";
            if (next < input.size() && !timeouts) {
                take();
                continue;
            }
            r = decode(d, pending, true);
            EXPECT_FALSE(r.need_more) << "need_more with final";
        }
        EXPECT_GE(r.consumed, 1u);
        EXPECT_LE(r.consumed, pending.size());
        if (r.consumed == 0 || r.consumed > pending.size()) break;
        if (r.have_key) {
            EXPECT_TRUE(is_table_keystroke(r.key))
                << "(" << int(r.key.ch) << "," << int(r.key.scan) << ")";
            out.keys.push_back(pair_of(r.key));
        }
        if (r.report != TerminalReport::kNone) out.reports.push_back(r.report);
        pending.erase(0, r.consumed);
        out.consumed += r.consumed;
    }
    return out;
}

struct KeyCase {
    const char* terminal;
    std::string bytes;
    Keystroke key;
};

std::string show(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 27)
            s += "ESC ";
        else if (c < 32 || c >= 127)
            s += "\\x" + std::to_string(c) + " ";
        else
            s += static_cast<char>(c);
    }
    return s;
}

// A key's sequence gives the key whole, with or without the wait run out,
// and leaves the byte after it alone; every shorter start of it waits for
// more, so a sequence split between reads still comes out as one key.
void expect_key(const KeyDecoder& d, const KeyCase& c) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + show(c.bytes));
    for (bool final : {false, true}) {
        const DecodeResult r = decode(d, c.bytes, final);
        ASSERT_TRUE(r.have_key) << "final " << final;
        EXPECT_EQ(pair_of(r.key), pair_of(c.key)) << "final " << final;
        EXPECT_EQ(r.consumed, c.bytes.size()) << "final " << final;
    }
    const DecodeResult then = decode(d, c.bytes + "x", false);
    EXPECT_EQ(then.consumed, c.bytes.size());
    EXPECT_EQ(pair_of(then.key), pair_of(c.key));
    for (size_t n = 1; n < c.bytes.size(); ++n)
        EXPECT_TRUE(decode(d, c.bytes.substr(0, n), false).need_more) << "prefix of " << n;
}

void expect_keys(const std::vector<KeyCase>& cases) {
    const KeyDecoder d;
    for (const KeyCase& c : cases) expect_key(d, c);
}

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
    };
    for (const KeyCase& c : cases) expect_key(console, c);
    expect_key(KeyDecoder(), {"rxvt", E "[25~", X(86)});
}

TEST(KeyDecoderTerminals, Vt100AndVt220) {
    expect_keys(vt_cases());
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
    const KeyDecoder d;
    for (size_t chunk : {1, 2, 3, 5, 8, 13, 1000}) {
        SCOPED_TRACE("read size " + std::to_string(chunk));
        const Fed fed = feed(d, input, chunk);
        EXPECT_EQ(fed.consumed, input.size());
        EXPECT_EQ(fed.keys, want);
    }
}

// Bytes that are consumed whole and give no key.
void expect_swallowed(const KeyDecoder& d, const std::string& bytes) {
    SCOPED_TRACE(show(bytes));
    for (bool final : {false, true}) {
        const DecodeResult r = decode(d, bytes, final);
        EXPECT_FALSE(r.have_key) << "final " << final;
        EXPECT_FALSE(r.need_more) << "final " << final;
        EXPECT_EQ(r.consumed, bytes.size()) << "final " << final;
    }
    const DecodeResult then = decode(d, bytes + "x", false);
    EXPECT_EQ(then.consumed, bytes.size());
    for (size_t n = 1; n < bytes.size(); ++n)
        EXPECT_TRUE(decode(d, bytes.substr(0, n), false).need_more) << "prefix of " << n;
}

TEST(KeyDecoderDropping, F11AndF12InEveryFormAreNotDelivered) {
    const KeyDecoder d;
    for (const char* s : {E "[23~", E "[24~", E "[23;2~", E "[24;5~", E "[23;3~", E "[23$",
                          E "[24$", E "[23^", E "[24@", E E "[23~", E E "[24^"})
        expect_swallowed(d, s);
}

TEST(KeyDecoderDropping, UnknownWellFormedSequencesAreConsumedWhole) {
    const KeyDecoder d;
    for (const char* s : {
             E "[99~",      // no such key
             E "[201~",     // the end of a paste that never began
             E "[I",        // focus in, focus out
             E "[O",        //
             E "[E",        // keypad 5
             E "OE",        //
             E "[G",        // keypad 5 on the Linux console
             E "[1;5E",     //
             E "[97;9u",    // Super with a letter: only the keyboard protocol's form
             E "[57441u",   // the keyboard protocol's left Shift alone
             E "[57376u",   // F13
             E "[>1;2c",    // a secondary device attributes answer
             E "[27;5;9~",  // xterm modifyOtherKeys
             E "[1;257A",   // no such modifier
             E "[1;17A",    // Hyper, which no PC key has
             E "[0;5A",     //
             E "[1;2;3A",   // one parameter too many
             E "[1:5A",     // sub-parameters
             E "[1 q",      // with an intermediate byte
             E "[[Z",       // the Linux console has F1-F5 only
             E "OZ",        //
             E "O2p",       // modified keypad digit
             E "[2a",       // rxvt arrows take no parameters
             E E "[99~",    // unknown, with Alt
         })
        expect_swallowed(d, s);
}

TEST(KeyDecoderDropping, BrokenSequenceLeavesTheByteThatBrokeIt) {
    const KeyDecoder d;
    const struct {
        std::string input;
        std::vector<Pair> keys;
    } cases[] = {
        {E "[1;\001", {pair_of(C(1))}},                // dropped up to Ctrl+A
        {E "[1" E "[A", {pair_of(X(72))}},             // an Esc starts the next key
        {E "O\x7f", {pair_of(X(24)), pair_of(C(8))}},  // Alt+O, Backspace
        {E "[\r", {pair_of(X(26)), pair_of(C(13))}},   // Alt+[, Enter
        {E "[[\001", {pair_of(C(1))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.input));
        const Fed fed = feed(d, c.input, c.input.size());
        EXPECT_EQ(fed.keys, c.keys);
        EXPECT_EQ(fed.consumed, c.input.size());
    }
}

TEST(KeyDecoderDropping, OverlongSequenceIsDroppedInsteadOfWaitedFor) {
    const KeyDecoder d;
    const std::string start = E "[";
    const std::string almost = start + std::string(KeyDecoder::kLongestSequence - 3, '1');
    EXPECT_TRUE(decode(d, almost, false).need_more);
    const std::string full = start + std::string(KeyDecoder::kLongestSequence - 2, '1');
    const DecodeResult r = decode(d, full, false);
    EXPECT_FALSE(r.need_more);
    EXPECT_FALSE(r.have_key);
    EXPECT_EQ(r.consumed, KeyDecoder::kLongestSequence);
    // The same with Alt's Esc in front: the Esc counts towards the length.
    const std::string alt_full = E + full;
    EXPECT_TRUE(decode(d, alt_full.substr(0, alt_full.size() - 2), false).need_more);
    const DecodeResult alt = decode(d, alt_full.substr(0, alt_full.size() - 1), false);
    EXPECT_FALSE(alt.need_more);
    EXPECT_EQ(alt.consumed, KeyDecoder::kLongestSequence);
}

TEST(KeyDecoderDropping, NulAndCharactersWithoutCp437FormGiveNothing) {
    const KeyDecoder d;
    for (const std::string& s : {std::string(1, '\0'), std::string("\xE2\x82\xAC"),  // euro sign
                                 std::string("\xF0\x9F\x98\x80"),                    // emoji
                                 std::string(E "!"), std::string(E " "), std::string(E "\001"),
                                 std::string(E "\xC3\xA9"), std::string(E "\0", 2)}) {
        SCOPED_TRACE(show(s));
        const DecodeResult r = decode(d, s, false);
        EXPECT_FALSE(r.have_key);
        EXPECT_EQ(r.consumed, s.size());
    }
}

// What the decoder makes of bytes when the wait for more has (final) or has
// not run out.
struct TimingCase {
    std::string bytes;
    bool final;
    bool need_more;
    size_t consumed;
    Pair key;  // (0, 0): no key
};

TEST(KeyDecoderEscTiming, EscAloneWaitsThenIsTheEscKey) {
    const KeyDecoder d;
    const TimingCase cases[] = {
        {E, false, true, 0, {0, 0}},
        {E, true, false, 1, {27, 0}},
        {E E, false, true, 0, {0, 0}},
        {E E, true, false, 2, {0, 1}},     // Alt+Esc
        {E E E, false, false, 2, {0, 1}},  // Alt+Esc, then an Esc
        {E "[", false, true, 0, {0, 0}},
        {E "[", true, false, 2, {0, 26}},  // nothing followed: Alt+[
        {E "O", false, true, 0, {0, 0}},
        {E "O", true, false, 2, {0, 24}},  // Alt+O
        {E "[1;5", false, true, 0, {0, 0}},
        {E "[1;5", true, false, 5, {0, 0}},  // cut short: dropped
        {E "[[", true, false, 3, {0, 0}},
        {E E "[1", true, false, 4, {0, 0}},
        {E "q", false, false, 2, {0, 16}},   // a key right after Esc: Alt+Q, no waiting
        {E "\xC3", false, true, 0, {0, 0}},  // Alt with a character still arriving
        {E "\xC3", true, false, 2, {0, 0}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(show(c.bytes) + (c.final ? " final" : ""));
        const DecodeResult r = decode(d, c.bytes, c.final);
        EXPECT_EQ(r.need_more, c.need_more);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(r.have_key, c.key != Pair(0, 0));
        EXPECT_EQ(pair_of(r.key), c.key);
    }
}

TEST(KeyDecoderEscTiming, EscThenSlowKeysAreSeparateKeys) {
    // Esc, the wait runs out, then "[A" typed by hand: Esc, '[', 'A'.
    const KeyDecoder d;
    const Fed fed = feed(d, E "[A", 1, /*timeouts=*/true);
    EXPECT_EQ(fed.keys, (std::vector<Pair>{{27, 0}, {'[', 0}, {'A', 0}}));
}

TEST(KeyDecoderText, Utf8CharactersGiveTheirCp437Byte) {
    const KeyDecoder d;
    const KeyCase cases[] = {
        {"utf8", "\xC3\xA9", C(130)},      // é
        {"utf8", "\xC3\x87", C(128)},      // Ç
        {"utf8", "\xC3\xB1", C(164)},      // ñ
        {"utf8", "\xE2\x94\x80", C(196)},  // ─
        {"utf8", "\xE2\x95\xAC", C(206)},  // ╬
        {"utf8", "\xC2\xA0", C(255)},      // no-break space
        {"utf8", "\xC3\x9F", C(225)},      // ß
        {"utf8", "\xCE\xB2", C(225)},      // β
        {"utf8", "\xE2\x96\xA0", C(254)},  // ■
    };
    for (const KeyCase& c : cases) expect_key(d, c);
}

// The pictures of the control bytes are what the screen shows for them,
// but typed or pasted they are not the keys those bytes are: "←" (27) does
// not leave, "♪" (13) does not accept a field, "◘" (8) does not delete.
// Each is dropped, the text around it stays, and the keys themselves still
// work. In a locale that is not UTF-8 the same goes for ¶ (20) and § (21).
TEST(KeyDecoderText, PicturesOfControlBytesAreDropped) {
    auto picture = [](int byte) {
        char out[3];
        return std::string(out, encode_utf8(cp437_glyph(static_cast<uint8_t>(byte)), out));
    };
    std::string pictures;
    for (int b = 1; b < 32; ++b) pictures += "x" + picture(b);
    pictures += "x" + picture(127) + "x";
    const KeyDecoder d;
    for (size_t chunk : {1, 3, 100}) {
        SCOPED_TRACE(chunk);
        const Fed fed = feed(d, pictures, chunk);
        EXPECT_EQ(fed.keys, std::vector<Pair>(33, {'x', 0}));
        EXPECT_EQ(fed.consumed, pictures.size());
    }
    const struct {
        bool utf8;
        std::string input;
        std::vector<Pair> keys;
    } cases[] = {
        {true,
         "a\xE2\x86\x90"
         "b",
         {{'a', 0}, {'b', 0}}},                                        // ←
        {true, "\xE2\x99\xAA", {}},                                    // ♪
        {true, "\xE2\x97\x98", {}},                                    // ◘
        {true, "\xE2\x8C\x82", {}},                                    // ⌂
        {true, E "\xE2\x86\x90", {}},                                  // Alt with ←
        {true, "\r\x08\x7f\x1b", {{13, 0}, {8, 0}, {8, 0}, {27, 0}}},  // the keys
        {true, "\xC2\xB6\xC2\xA7", {}},                                // ¶ §
        {false, "\xB6\xA7", {}},                                       // ¶ § as Latin-1
        {false, "\xB6x", {{'x', 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.input));
        KeyDecoder decoder;
        decoder.set_utf8(c.utf8);
        const Fed fed = feed(decoder, c.input, 1);
        EXPECT_EQ(fed.keys, c.keys);
        EXPECT_EQ(fed.consumed, c.input.size());
    }
}

TEST(KeyDecoderText, MalformedUtf8IsDroppedByteByByte) {
    const KeyDecoder d;
    const struct {
        std::string input;
        std::vector<Pair> keys;
    } cases[] = {
        {"\x80", {}},              // a lone continuation byte
        {"\xC0\x80", {}},          // overlong NUL
        {"\xED\xA0\x80", {}},      // a surrogate
        {"\xF4\x90\x80\x80", {}},  // above U+10FFFF
        {"\xFF\xFE", {}},
        {"\xC3"
         "A",
         {{'A', 0}}},                    // cut short by a plain character
        {"\xE2\x94" E "[A", {{0, 72}}},  // cut short by a sequence
        {"a\xC3\xA9z", {{'a', 0}, {130, 0}, {'z', 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.input));
        for (size_t chunk : {1, 100}) {
            const Fed fed = feed(d, c.input, chunk);
            EXPECT_EQ(fed.keys, c.keys);
            EXPECT_EQ(fed.consumed, c.input.size());
        }
    }
    // A character split between reads waits; when the rest never comes it is dropped.
    EXPECT_TRUE(decode(d, "\xE2\x94", false).need_more);
    const DecodeResult r = decode(d, "\xE2\x94", true);
    EXPECT_FALSE(r.have_key);
    EXPECT_EQ(r.consumed, 2u);
}

TEST(KeyDecoderText, Latin1InputWhenTheLocaleIsNotUtf8) {
    KeyDecoder d;
    d.set_utf8(false);
    const struct {
        std::string input;
        std::vector<Pair> keys;
    } cases[] = {
        {"\xE9", {{130, 0}}},                // é
        {"\xC7\xFC", {{128, 0}, {129, 0}}},  // Ç ü: not one UTF-8 character here
        {"\xA0", {{255, 0}}},
        {"\xFF", {{152, 0}}},  // ÿ
        {"\xB5", {{230, 0}}},  // µ
        {"\xD7", {}},          // × has no CP437 form
        {"\x80\x9B", {}},      // C1 controls
        {E "\xE9", {}},        // Alt with é
        {"a\x7f", {{'a', 0}, {8, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.input));
        const Fed fed = feed(d, c.input, 1);
        EXPECT_EQ(fed.keys, c.keys);
        EXPECT_EQ(fed.consumed, c.input.size());
    }
    EXPECT_FALSE(decode(d, "\xC3", false).need_more);  // no UTF-8 waiting
}

class KeyDecoderExtra : public ::testing::Test {
  protected:
    KeyDecoder d;
};

TEST_F(KeyDecoderExtra, TerminfoSequenceTheTableLacksIsDecoded) {
    ASSERT_TRUE(d.add_sequence(E "[M", X(59)));
    expect_key(d, {"terminfo", E "[M", X(59)});
    expect_key(d, {"terminfo", E E "[M", X(104)});  // with Alt
    EXPECT_FALSE(KeyDecoder().decode(reinterpret_cast<const uint8_t*>(E "[M"), 3, false).have_key);
}

TEST_F(KeyDecoderExtra, BuiltInMeaningWinsOverTerminfo) {
    ASSERT_TRUE(d.add_sequence(E "[A", X(60)));
    ASSERT_TRUE(d.add_sequence(E "[25~", X(84)));  // the Linux console's Shift+F1
    ASSERT_TRUE(d.add_sequence(E "[24~", X(68)));
    expect_key(d, {"terminfo", E "[A", X(72)});
    expect_key(d, {"terminfo", E "[25~", X(86)});
    expect_swallowed(d, E "[24~");
}

TEST_F(KeyDecoderExtra, SequenceOutsideTheGrammarWaitsForItsEnd) {
    ASSERT_TRUE(
        d.add_sequence("\x9b"
                       "A",
                       X(72)));  // an 8-bit CSI
    ASSERT_TRUE(d.add_sequence(E "[[F", X(64)));
    expect_key(d, {"terminfo",
                   "\x9b"
                   "A",
                   X(72)});
    expect_key(d, {"terminfo", E "[[F", X(64)});
    const DecodeResult r = decode(d, "\x9b", true);  // never completed: dropped
    EXPECT_FALSE(r.have_key);
    EXPECT_EQ(r.consumed, 1u);
}

TEST_F(KeyDecoderExtra, RefusesBadEntriesAndAFullTable) {
    EXPECT_FALSE(d.add_sequence("", X(59)));
    EXPECT_FALSE(d.add_sequence(E "[1234567890123~", X(59)));  // 16 bytes
    EXPECT_FALSE(d.add_sequence(E "[M", X(200)));              // no such key
    EXPECT_FALSE(d.add_sequence(E "[M", Keystroke{'a', 30}));
    int added = 0;
    for (int i = 0;
         i < 100 && d.add_sequence((E "[" + std::to_string(100 + i) + "~").c_str(), X(59)); ++i)
        ++added;
    EXPECT_EQ(added, 64);
    EXPECT_TRUE(d.add_sequence(E "[100~", X(60)));  // already there: the first stays
    expect_key(d, {"terminfo", E "[100~", X(59)});
    expect_key(d, {"terminfo", E "[163~", X(59)});
    expect_swallowed(d, E "[164~");
}

TEST(KeyDecoderTable, TellsTableKeystrokesFromOthers) {
    for (int s : {1,   14,  15,  16,  26,  28,  43,  50,  53,  59,  68,  71,  83,  84, 113,
                  115, 119, 120, 129, 130, 131, 132, 141, 147, 151, 163, 165, 171, 183})
        EXPECT_TRUE(is_table_keystroke(X(s))) << s;
    for (int s : {0,   2,   29,  42,  54,  58,  69,  74,  76,  78,  114,
                  133, 140, 148, 150, 154, 164, 166, 170, 174, 184, 255})
        EXPECT_FALSE(is_table_keystroke(X(s))) << s;
    EXPECT_TRUE(is_table_keystroke(C(255)));
    EXPECT_FALSE(is_table_keystroke(Keystroke{'a', 30}));
}

// Random bytes rich in the ones sequences are made of: every byte is used
// up, nothing but table keys comes out, and no wait outlasts a sequence.
TEST(KeyDecoderTable, RandomInputIsAlwaysConsumed) {
    static const char kBytes[] = E "[O;~^$@0123456789ABCDPQRSZabcdpq \x7f\r\x80\xC3\xE2\x94\xF0";
    const std::string alphabet(kBytes, sizeof kBytes);  // the terminating NUL as well
    std::mt19937 rng(437);
    for (bool utf8 : {true, false}) {
        KeyDecoder d;
        d.set_utf8(utf8);
        d.add_sequence(E "[M", X(59));
        for (int round = 0; round < 2000; ++round) {
            std::string input(rng() % 24, ' ');
            for (char& c : input)
                c = (rng() % 4 == 0) ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
            SCOPED_TRACE(show(input));
            const Fed fed = feed(d, input, 1 + rng() % 5, rng() % 2 == 0);
            ASSERT_EQ(fed.consumed, input.size());
        }
    }
}

// ---------------------------------------------------------------------------
// The progressive-enhancement keyboard protocol, with its "disambiguate
// escape codes" flag as the program pushes it: Esc and every key with Ctrl
// or Alt come as ESC [ code ; modifiers u; text, Enter, Tab and Backspace
// alone as usual; the function and cursor keys in xterm's forms, F3 as
// ESC [ 13 ~ and F1, F2 and F4 in their CSI forms. Every PC key gives the
// pair it gives from the usual forms.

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
            // Tab, Enter and Backspace with the modifiers they have a PC key for
            {"protocol", E "[9;2u", X(15)},    // Shift+Tab
            {"protocol", E "[9;3u", X(165)},   // Alt+Tab
            {"protocol", E "[13;3u", X(28)},   // Alt+Enter
            {"protocol", E "[127;3u", X(14)},  // Alt+Backspace
            {"protocol", E "[127;5u", C(8)},   // Ctrl+Backspace, the ^H of the usual form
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
        return c;
    }();
    return cases;
}

TEST(KeyDecoderProtocol, EveryPcKeyInTheProtocolsEncoding) {
    expect_keys(protocol_cases());
}

// The combinations whose usual form gives no PC key give none here either.
TEST(KeyDecoderProtocol, CombinationsWithoutAPcKeyGiveNothing) {
    const KeyDecoder d;
    for (const char* s : {
             E "[27;3u",    // Alt+Esc: the protocol's only form of it
             E "[27;5u",    // Ctrl+Esc
             E "[13;2u",    // Shift+Enter
             E "[13;5u",    // Ctrl+Enter
             E "[9;5u",     // Ctrl+Tab
             E "[127;2u",   // Shift+Backspace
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
             E "[57427u",   // keypad 5 without Num Lock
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
    const KeyDecoder d;
    for (size_t chunk : {1, 2, 3, 4, 7, 1000}) {
        SCOPED_TRACE("read size " + std::to_string(chunk));
        const Fed fed = feed(d, input, chunk);
        EXPECT_EQ(fed.consumed, input.size());
        EXPECT_EQ(fed.keys, want);
    }
}

// The terminal's answers to the queries the program sends at start (the
// keyboard protocol's flags, then the device attributes) are reports, never
// keys, wherever they fall: split between reads, between keys, after an Esc.
TEST(KeyDecoderReports, AnswersToTheQueriesAreReports) {
    const KeyDecoder d;
    const struct {
        const char* bytes;
        TerminalReport report;
    } cases[] = {
        {E "[?0u", TerminalReport::kKeyboardFlags},
        {E "[?1u", TerminalReport::kKeyboardFlags},
        {E "[?31u", TerminalReport::kKeyboardFlags},
        {E "[?62;22;52c", TerminalReport::kDeviceAttributes},
        {E "[?1;2c", TerminalReport::kDeviceAttributes},
        {E "[?6c", TerminalReport::kDeviceAttributes},
        {E "[?64;1;2;6;9;15;16;17;18;21;22;28c", TerminalReport::kDeviceAttributes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.bytes));
        const std::string bytes = c.bytes;
        for (bool final : {false, true}) {
            const DecodeResult r = decode(d, bytes, final);
            EXPECT_EQ(r.report, c.report);
            EXPECT_FALSE(r.have_key);
            EXPECT_EQ(r.consumed, bytes.size());
        }
        for (size_t n = 1; n < bytes.size(); ++n) {
            const DecodeResult r = decode(d, bytes.substr(0, n), false);
            EXPECT_TRUE(r.need_more) << n;
            // Once the '?' is in, no key can follow: the reader may wait longer.
            EXPECT_EQ(r.report_pending, n >= 3) << n;
        }
    }
    for (const char* s : {E "[?1;2u", E "[?1x", E "[?c", E "[?1;2:3c"}) {
        SCOPED_TRACE(show(s));
        const DecodeResult r = decode(d, s, true);
        EXPECT_EQ(r.report, TerminalReport::kNone);
        EXPECT_FALSE(r.have_key);
        EXPECT_EQ(r.consumed, std::strlen(s));
    }
}

TEST(KeyDecoderReports, AnswersAmidKeysInEveryReadSize) {
    using R = TerminalReport;
    const std::string input = "a" E
                              "[?1u"
                              "b" E "[?62;22c" E "[27u" E
                              "[A"
                              "\r" E "[?6c" E "[97;5u" E E
                              "[?0u"
                              "z";
    const std::vector<Pair> keys = {{'a', 0}, {'b', 0}, {27, 0}, {0, 72},
                                    {13, 0},  {1, 0},   {27, 0}, {'z', 0}};
    const std::vector<R> reports = {R::kKeyboardFlags, R::kDeviceAttributes, R::kDeviceAttributes,
                                    R::kKeyboardFlags};
    const KeyDecoder d;
    for (size_t chunk = 1; chunk <= input.size(); ++chunk) {
        SCOPED_TRACE("read size " + std::to_string(chunk));
        const Fed fed = feed(d, input, chunk);
        EXPECT_EQ(fed.consumed, input.size());
        EXPECT_EQ(fed.keys, keys);
        EXPECT_EQ(fed.reports, reports);
    }
}

// Bracketed paste: its start is a report; inside it, decode_paste gives the
// characters typed (line ends and control characters dropped, the rest in
// code page 437 as typed text is) up to its end, which may come in pieces.
TEST(KeyDecoderPaste, TheStartIsAReportAndTheTextIsTypedUpToTheEnd) {
    const KeyDecoder d;
    const DecodeResult start = decode(d, E "[200~x", false);
    EXPECT_EQ(start.report, TerminalReport::kPasteStart);
    EXPECT_EQ(start.consumed, 6u);

    const std::string pasted =
        "h\xC3\xA9"
        "llo\r\nw\xE2\x94\x80"
        "rld\t!\x1b[A\x03"
        "\xE2\x86\x90"
        "\xE2\x82\xAC"
        "x" E "[201~";
    const std::vector<Pair> typed = {{'h', 0}, {130, 0}, {'l', 0}, {'l', 0}, {'o', 0},
                                     {'w', 0}, {196, 0}, {'r', 0}, {'l', 0}, {'d', 0},
                                     {'!', 0}, {'[', 0}, {'A', 0}, {'x', 0}};
    for (size_t chunk : {1, 2, 3, 5, 1000}) {
        SCOPED_TRACE("read size " + std::to_string(chunk));
        std::string input = pasted + "after";
        std::string pending;
        size_t next = 0;
        std::vector<Pair> got;
        bool ended = false;
        while (!ended) {
            if (next < input.size() && (pending.empty() || pending.size() < chunk)) {
                pending += input.substr(next, chunk);
                next = std::min(input.size(), next + chunk);
            }
            const DecodeResult r = d.decode_paste(reinterpret_cast<const uint8_t*>(pending.data()),
                                                  pending.size(), false);
            if (r.need_more) {
                ASSERT_LT(next, input.size()) << "waits at the end";
                pending += input.substr(next, chunk);
                next = std::min(input.size(), next + chunk);
                continue;
            }
            ASSERT_GE(r.consumed, 1u);
            if (r.have_key) got.push_back(pair_of(r.key));
            ended = r.report == TerminalReport::kPasteEnd;
            pending.erase(0, r.consumed);
        }
        EXPECT_EQ(got, typed);
        EXPECT_EQ(pending + input.substr(next), "after");
    }
    // An end that never completes is text: its Esc types nothing, the rest does.
    const DecodeResult cut = d.decode_paste(reinterpret_cast<const uint8_t*>(E "[20"), 4, true);
    EXPECT_EQ(cut.consumed, 1u);
    EXPECT_FALSE(cut.have_key);
    EXPECT_EQ(cut.report, TerminalReport::kNone);
    EXPECT_TRUE(d.decode_paste(reinterpret_cast<const uint8_t*>(E "[20"), 4, false).need_more);
    KeyDecoder latin1;
    latin1.set_utf8(false);
    const DecodeResult e = latin1.decode_paste(reinterpret_cast<const uint8_t*>("\xE9"), 1, false);
    EXPECT_EQ(pair_of(e.key), Pair(130, 0));
}

// Mouse reports: the SGR form always, the old form (ESC [ M and three bytes)
// only while the program has the mouse on, as a terminal without the SGR
// form then sends it.
TEST(KeyDecoderMouse, ReportsInBothForms) {
    const struct {
        bool mouse_on;
        std::string bytes;
        MouseReport want;
    } cases[] = {
        {false, E "[<0;10;5M", {0, 10, 5, false}},
        {false, E "[<0;10;5m", {0, 10, 5, true}},
        {false, E "[<64;80;25M", {64, 80, 25, false}},
        {false, E "[<65;1;1M", {65, 1, 1, false}},
        {false, E "[<16;200;100M", {16, 200, 100, false}},
        {true, E "[<2;3;4M", {2, 3, 4, false}},
        {true, E "[M #%", {0, 3, 5, false}},
        {true, E "[M#!!", {3, 1, 1, true}},
        {true, E "[M`p9", {64, 80, 25, false}},
        {true, E "[Mq\xFF\xFF", {81, 223, 223, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.bytes));
        KeyDecoder d;
        d.set_mouse_reports(c.mouse_on);
        for (bool final : {false, true}) {
            const DecodeResult r = decode(d, c.bytes, final);
            ASSERT_EQ(r.report, TerminalReport::kMouse);
            EXPECT_FALSE(r.have_key);
            EXPECT_EQ(r.consumed, c.bytes.size());
            EXPECT_EQ(r.mouse.button, c.want.button);
            EXPECT_EQ(r.mouse.col, c.want.col);
            EXPECT_EQ(r.mouse.row, c.want.row);
            EXPECT_EQ(r.mouse.release, c.want.release);
        }
        for (size_t n = 3; n < c.bytes.size(); ++n)
            EXPECT_TRUE(decode(d, c.bytes.substr(0, n), false).report_pending) << n;
    }
    const KeyDecoder d;
    for (const char* s : {E "[<0;10M", E "[<0;1;2;3M", E "[<0;70000;1M", E "[<0;1;1x"}) {
        SCOPED_TRACE(show(s));
        const DecodeResult r = decode(d, s, true);
        EXPECT_EQ(r.report, TerminalReport::kNone);
        EXPECT_FALSE(r.have_key);
        EXPECT_EQ(r.consumed, std::strlen(s));
    }
    // With the mouse off, ESC [ M is what it was: a terminfo key, or nothing.
    EXPECT_FALSE(decode(d, E "[M", false).report_pending);
    KeyDecoder sco;
    sco.add_sequence(E "[M", X(59));
    expect_key(sco, {"terminfo", E "[M", X(59)});
}

// A report right after a lone Esc leaves the Esc the Esc key.
TEST(KeyDecoderReports, AnEscBeforeAReportIsTheEscKey) {
    KeyDecoder d;
    d.set_mouse_reports(true);
    for (const std::string& report : {std::string(E "[?62c"), std::string(E "[<0;1;1M"),
                                      std::string(E "[M !!"), std::string(E "[200~")}) {
        SCOPED_TRACE(show(report));
        const Fed fed = feed(d, E + report + "q", 1000);
        EXPECT_EQ(fed.keys, (std::vector<Pair>{{27, 0}, {'q', 0}}));
        EXPECT_EQ(fed.reports.size(), 1u);
    }
}

}  // namespace
}  // namespace hs
