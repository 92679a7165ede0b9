// The key decoder beyond the keys of the terminal families: what it drops,
// the Esc wait, typed text, the terminfo entry's sequences, and random input.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "key_decoder_checks.h"
#include "platform/text/cp437.h"

namespace hs {
namespace {

using namespace test;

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
             E "[G",        // keypad 5 on the Linux console, known from its terminfo entry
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
    for (int s :
         {1,   14,  15,  16,  26,  28,  43,  50,  53,  59,  68,  71,  76,  83,  84,  113, 115,
          119, 120, 129, 130, 131, 132, 141, 143, 147, 148, 151, 163, 165, 171, 176, 183})
        EXPECT_TRUE(is_table_keystroke(X(s))) << s;
    for (int s : {0,   2,   29,  42,  54,  58,  69,  74,  78,  114, 133,
                  140, 150, 154, 156, 164, 166, 170, 174, 184, 255})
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

}  // namespace
}  // namespace hs
