// The key decoder on what the terminal sends that is not a key: the
// answers to the program's queries, bracketed paste, mouse reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "key_decoder_checks.h"
#include "platform/terminal/key_decoder.h"

namespace hs {
namespace {

using namespace test;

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
