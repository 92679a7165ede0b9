// Checks shared by the key decoder's tests: the decoder fed as the
// terminal's input feeds it, and a key's sequence checked whole, cut short
// and followed by more.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/scan_codes.h"
#include "platform/terminal/key_decoder.h"

#define E "\033"

namespace hs::test {

using Pair = std::pair<int, int>;  // (character, scan code), printed readably on failure

inline Pair pair_of(Keystroke k) {
    return {k.ch, k.scan};
}
inline Keystroke X(int scan) {
    return extended_key(static_cast<uint8_t>(scan));
}
inline Keystroke C(int ch) {
    return plain_key(static_cast<uint8_t>(ch));
}

inline DecodeResult decode(const KeyDecoder& d, const std::string& bytes, bool final) {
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
inline Fed feed(const KeyDecoder& d, const std::string& input, size_t chunk,
                bool timeouts = false) {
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

inline std::string show(const std::string& bytes) {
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
inline void expect_key(const KeyDecoder& d, const KeyCase& c) {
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

inline void expect_keys(const std::vector<KeyCase>& cases) {
    const KeyDecoder d;
    for (const KeyCase& c : cases) expect_key(d, c);
}

// Bytes that are consumed whole and give no key.
inline void expect_swallowed(const KeyDecoder& d, const std::string& bytes) {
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

// The input, read in pieces of each of the sizes, gives the keys wanted,
// every byte used up.
inline void expect_keys_in_reads_of(const std::string& input, const std::vector<Pair>& want,
                                    std::initializer_list<size_t> sizes) {
    const KeyDecoder d;
    for (size_t chunk : sizes) {
        SCOPED_TRACE("read size " + std::to_string(chunk));
        const Fed fed = feed(d, input, chunk);
        EXPECT_EQ(fed.consumed, input.size());
        EXPECT_EQ(fed.keys, want);
    }
}

}  // namespace hs::test
