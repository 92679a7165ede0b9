#include "platform/key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_sequences.h"
#include "platform/scan_codes.h"

namespace hs {
namespace {

namespace seq = key_sequences;

constexpr uint8_t kEsc = 27;
constexpr size_t kLongest = KeyDecoder::kLongestSequence;

// Alt added to a key a sequence gave (rxvt and others send Alt as an Esc in
// front of the key's own sequence). False when the PC has no such key.
bool with_alt(Keystroke k, Keystroke& out) {
    if (k.ch != 0) {
        const uint8_t s = alt_scan(k.ch);
        out = extended_key(s);
        return s != 0;
    }
    for (uint8_t key = 0; key < static_cast<uint8_t>(PcKey::Count); ++key)
        for (uint8_t mods = 0; mods < 8; ++mods) {
            const uint8_t s = pc_scan(static_cast<PcKey>(key), mods);
            if (s != 0 && s == k.scan) {
                const uint8_t alt = pc_scan(static_cast<PcKey>(key), mods | mod::Alt);
                out = extended_key(alt);
                return alt != 0;
            }
        }
    return false;
}

// The keypad character of a final byte of ESC O, or -1.
int keypad_char(uint8_t f) {
    for (const seq::KeypadRow& row : seq::kKeypad)
        if (row.final == f) return row.ch;
    return -1;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Meta
// counts as Alt. An empty parameter (-1) means none.
bool modifier_bits(int m, uint8_t& mods) {
    mods = 0;
    if (m == -1) return true;
    if (m < 1 || m > 16) return false;
    const int b = m - 1;
    if (b & 1) mods |= mod::Shift;
    if (b & (2 | 8)) mods |= mod::Alt;
    if (b & 4) mods |= mod::Ctrl;
    return true;
}

// The numeric parameters of a sequence: up to three, -1 for an empty one.
struct Params {
    int count = 0;
    int value[3] = {-1, -1, -1};
    bool ok = true;  // only digits and ';', at most three fields
};

Params parse_params(const uint8_t* p, size_t n) {
    Params r;
    if (n == 0) return r;
    r.count = 1;
    for (size_t i = 0; i < n && r.ok; ++i) {
        const uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            int& v = r.value[r.count - 1];
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 9999) v = 9999;  // far beyond any key's number
        } else if (c == ';' && r.count < 3) {
            ++r.count;
        } else {
            r.ok = false;
        }
    }
    return r;
}

bool is_param(uint8_t c) {
    return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(uint8_t c) {
    return c >= 0x20 && c <= 0x2F;
}
bool is_final(uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}

bool all_digits(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// A leading parameter that carries no meaning of its own: ESC [ 1 ; m X.
bool is_unit(int v) {
    return v == -1 || v == 1;
}

}  // namespace

struct DecoderRules {
    // The outcome for the bytes at the start of the input.
    struct Step {
        enum Kind : uint8_t {
            NeedMore,     // they may start a longer sequence
            Key,          // len bytes give key
            Swallow,      // len bytes are a key the program does not take (F11, F12)
            Drop,         // len bytes mean nothing: unknown or malformed
            NotSequence,  // ESC [ or ESC O with nothing after it that continues a sequence
        };
        Kind kind = Drop;
        size_t len = 1;
        Keystroke key{};
    };

    static Step need_more() { return {Step::NeedMore, 0, {}}; }
    static Step key(Keystroke k, size_t len) { return {Step::Key, len, k}; }
    static Step drop(size_t len) { return {Step::Drop, len, {}}; }
    static Step not_sequence() { return {Step::NotSequence, 2, {}}; }

    static Step named(PcKey k, uint8_t mods, size_t len) {
        const uint8_t s = pc_scan(k, mods);
        if (s == 0) return {Step::Swallow, len, {}};
        return key(extended_key(s), len);
    }
    static Step named(const seq::Row& row, uint8_t mods, size_t len) {
        return named(row.key, row.mods | mods, len);
    }

    static Step alt_key(uint8_t c, size_t len) {
        const uint8_t s = alt_scan(c);
        return s != 0 ? key(extended_key(s), len) : drop(len);
    }

    // The meaning of a complete ESC [ params final.
    static Step csi_key(const Params& prm, uint8_t f, size_t len) {
        uint8_t m = 0;
        switch (f) {
            case '~': {
                const seq::Row* row = prm.count >= 1 && prm.count <= 2
                                          ? seq::find(seq::kTildeNumbers, prm.value[0])
                                          : nullptr;
                if (!row || !modifier_bits(prm.count == 2 ? prm.value[1] : -1, m)) return drop(len);
                return named(*row, m, len);
            }
            case '^':    // rxvt: Ctrl
            case '$':    // rxvt: Shift
            case '@': {  // rxvt: Ctrl+Shift
                const seq::Row* row =
                    prm.count == 1 ? seq::find(seq::kTildeNumbers, prm.value[0]) : nullptr;
                if (!row) return drop(len);
                m = f == '^' ? mod::Ctrl : f == '$' ? mod::Shift : mod::Ctrl | mod::Shift;
                return named(*row, m, len);
            }
            case 'Z':  // Shift+Tab
                if (prm.count == 0 ||
                    (prm.count == 2 && is_unit(prm.value[0]) && prm.value[1] == 2))
                    return named(PcKey::Tab, mod::Shift, len);
                return drop(len);
            default:
                break;
        }
        if (const seq::Row* row = seq::find(seq::kCsiLowerArrows, f))
            return prm.count == 0 ? named(*row, 0, len) : drop(len);
        const seq::Row* row = seq::find(seq::kFinalLetters, f);
        if (!row) return drop(len);
        if (prm.count == 0 || (prm.count == 1 && is_unit(prm.value[0]))) return named(*row, 0, len);
        if (prm.count == 2 && is_unit(prm.value[0]) && modifier_bits(prm.value[1], m))
            return named(*row, m, len);
        return drop(len);
    }

    // The meaning of a complete ESC O params final.
    static Step ss3_key(const Params& prm, uint8_t f, size_t len) {
        uint8_t m = 0;
        if (prm.count == 0) {
            const int c = keypad_char(f);
            if (c >= 0) return key(plain_key(static_cast<uint8_t>(c)), len);
            if (const seq::Row* row = seq::find(seq::kSs3LowerArrows, f))
                return named(*row, 0, len);
        }
        const seq::Row* row = seq::find(seq::kFinalLetters, f);
        if (!row) return drop(len);
        if (prm.count == 0) return named(*row, 0, len);
        // Modified forms some terminals send in this shape: ESC O 5 A, ESC O 1 ; 5 A.
        if (prm.count == 1 && modifier_bits(prm.value[0], m)) return named(*row, m, len);
        if (prm.count == 2 && is_unit(prm.value[0]) && modifier_bits(prm.value[1], m))
            return named(*row, m, len);
        return drop(len);
    }

    // ESC [ and ESC O sequences: p[0] is Esc, p[1] '[' or 'O', n >= 2. They
    // follow the ECMA-48 grammar (parameter bytes, intermediate bytes, one
    // final byte), with two exceptions terminals really send: the Linux
    // console's ESC [ [ A-E, and rxvt's '$' as a final after a number. One
    // longer than limit bytes is dropped at that length.
    static Step control_sequence(const uint8_t* p, size_t n, bool final, size_t limit) {
        const bool csi = p[1] == '[';
        if (n == 2) return final ? not_sequence() : need_more();
        if (csi && p[2] == '[') {  // Linux console F1-F5
            if (n == 3) return final ? drop(3) : need_more();
            const uint8_t f = p[3];
            if (const seq::Row* row = seq::find(seq::kLinuxConsoleFinals, f))
                return named(*row, 0, 4);
            return is_final(f) ? drop(4) : drop(3);
        }
        size_t i = 2;
        while (i < n && i < limit && is_param(p[i])) ++i;
        const size_t params_end = i;
        bool rxvt_shift = false;
        if (csi) {
            if (i < n && i < limit && p[i] == '$' && i > 2 && all_digits(p + 2, i - 2))
                rxvt_shift = true;
            else
                while (i < n && i < limit && is_intermediate(p[i])) ++i;
        }
        // Nothing a key sends is this long: drop it rather than wait forever.
        if (i >= limit) return drop(limit);
        if (i == n) {
            if (!final) return need_more();
            return i == 2 ? not_sequence() : drop(n);  // cut short: dropped
        }
        const uint8_t f = p[i];
        // A byte that cannot continue the sequence ends it unfinished; the
        // byte itself is left to start the next key.
        if (!rxvt_shift && !is_final(f)) return i == 2 ? not_sequence() : drop(i);
        const size_t len = i + 1;
        if (i != params_end && !rxvt_shift) return drop(len);  // intermediates: no key
        const Params prm = parse_params(p + 2, params_end - 2);
        if (!prm.ok) return drop(len);
        return csi ? csi_key(prm, f, len) : ss3_key(prm, f, len);
    }

    // One typed character (not Esc).
    static Step character(const KeyDecoder& d, const uint8_t* p, size_t n, bool final) {
        const uint8_t b = p[0];
        if (b == 0) return drop(1);                 // no PC key gives character 0
        if (b == 127) return key(plain_key(8), 1);  // the Backspace key
        if (b < 128) return key(plain_key(b), 1);
        if (!d.utf8_) {
            const int c = typed_cp437(b);
            return c > 0 ? key(plain_key(static_cast<uint8_t>(c)), 1) : drop(1);
        }
        const Utf8Step s = utf8_step(p, n);
        if (s.status == Utf8Step::Truncated) return final ? drop(s.length) : need_more();
        if (s.status == Utf8Step::Invalid) return drop(s.length);
        const int c = typed_cp437(s.code_point);
        return c > 0 ? key(plain_key(static_cast<uint8_t>(c)), s.length) : drop(s.length);
    }

    // A terminfo sequence at the start of p[0, n): the longest that matches,
    // or need_more while a longer one still may.
    static bool extra(const KeyDecoder& d, const uint8_t* p, size_t n, bool final, Step& out) {
        int best = -1;
        bool longer = false;
        for (int i = 0; i < d.extra_count_; ++i) {
            const KeyDecoder::Entry& e = d.extra_[i];
            if (e.len <= n) {
                if (std::memcmp(e.bytes, p, e.len) == 0 && (best < 0 || e.len > d.extra_[best].len))
                    best = i;
            } else if (std::memcmp(e.bytes, p, n) == 0) {
                longer = true;
            }
        }
        if (longer && !final) {
            out = need_more();
            return true;
        }
        if (best < 0) return false;
        out = key(d.extra_[best].key, d.extra_[best].len);
        return true;
    }

    // A sequence after the Esc that means Alt: p[0] is Esc, n >= 2. With the
    // Esc in front, the whole stays within the longest sequence.
    static Step sequence_or_extra(const KeyDecoder& d, const uint8_t* p, size_t n, bool final) {
        Step s = not_sequence();
        if (p[1] == '[' || p[1] == 'O') {
            s = control_sequence(p, n, final, kLongest - 1);
            if (s.kind == Step::Key || s.kind == Step::Swallow || s.kind == Step::NeedMore)
                return s;
        }
        Step e;
        if (extra(d, p, n, final, e)) return e;
        return s;
    }

    // Everything the decoder knows by itself.
    static Step builtin(const KeyDecoder& d, const uint8_t* p, size_t n, bool final) {
        if (p[0] != kEsc) return character(d, p, n, final);
        if (n == 1) return final ? key(plain_key(kEsc), 1) : need_more();
        const uint8_t c = p[1];
        if (c == '[' || c == 'O') {
            const Step s = control_sequence(p, n, final, kLongest);
            if (s.kind != Step::NotSequence) return s;
            return alt_key(c, 2);  // Alt+[ or Alt+O
        }
        if (c == kEsc) {
            if (n == 2) return final ? key(extended_key(alt_scan(kEsc)), 2) : need_more();
            Step inner = sequence_or_extra(d, p + 1, n - 1, final);
            switch (inner.kind) {
                case Step::NeedMore:
                    return inner;
                case Step::NotSequence:
                    return key(extended_key(alt_scan(kEsc)), 2);
                case Step::Key: {
                    Keystroke k;
                    if (with_alt(inner.key, k)) return key(k, inner.len + 1);
                    return drop(inner.len + 1);
                }
                default:
                    inner.len += 1;
                    return inner;
            }
        }
        // Esc and a key within the wait: Alt with that key. The raw byte
        // decides, so DEL and ^H both give Alt+Backspace.
        const Step s = character(d, p + 1, n - 1, final);
        if (s.kind == Step::NeedMore) return s;
        if (s.kind == Step::Key && s.len == 1) return alt_key(c, 2);
        return drop(s.len + 1);
    }
};

KeyDecoder::KeyDecoder() : extra_{} {}

bool KeyDecoder::add_sequence(const char* bytes, Keystroke key) {
    using Step = DecoderRules::Step;
    const size_t len = std::strlen(bytes);
    if (len == 0 || len > sizeof extra_[0].bytes || !is_table_keystroke(key)) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const Step s = DecoderRules::builtin(*this, p, len, true);
    if (s.kind == Step::Key || s.kind == Step::Swallow) return true;  // its own meaning stands
    for (int i = 0; i < extra_count_; ++i)
        if (extra_[i].len == len && std::memcmp(extra_[i].bytes, p, len) == 0) return true;
    if (extra_count_ == kMaxExtra) return false;
    Entry& e = extra_[extra_count_++];
    e.len = static_cast<uint8_t>(len);
    std::memcpy(e.bytes, p, len);
    e.key = key;
    return true;
}

DecodeResult KeyDecoder::decode(const uint8_t* buf, size_t len, bool final) const {
    using Step = DecoderRules::Step;
    DecodeResult r;
    if (len == 0) return r;
    Step s = DecoderRules::builtin(*this, buf, len, final);
    if (s.kind == Step::Drop) {  // only what the built-in rules leave unexplained
        Step e;
        if (DecoderRules::extra(*this, buf, len, final, e)) s = e;
    }
    if (s.kind == Step::NeedMore) {
        r.need_more = true;
        return r;
    }
    r.consumed = s.len;
    if (s.kind == Step::Key) {
        r.have_key = true;
        r.key = s.key;
        // Only ESC [ 25 ~ to ESC [ 34 ~ give Shift+F3-F10 on the console.
        if (linux_console_ && r.key.ch == 0 && r.key.scan >= scan::ShiftF1 + 2 &&
            r.key.scan <= scan::ShiftF1 + 9)
            r.key.scan = static_cast<uint8_t>(r.key.scan - 2);
    }
    return r;
}

bool is_table_keystroke(Keystroke key) {
    if (key.ch != 0) return key.scan == 0;
    if (key.scan == 0) return false;
    for (int c = 1; c < 256; ++c)
        if (alt_scan(static_cast<uint8_t>(c)) == key.scan) return true;
    for (uint8_t k = 0; k < static_cast<uint8_t>(PcKey::Count); ++k)
        for (uint8_t mods = 0; mods < 8; ++mods)
            if (pc_scan(static_cast<PcKey>(k), mods) == key.scan) return true;
    return false;
}

int escape_delay_ms() {
    constexpr int kDefault = 25, kMax = 10000;
    const char* v = std::getenv("ESCDELAY");
    if (v == nullptr || *v == '\0') return kDefault;
    int ms = 0;
    for (; *v != '\0'; ++v) {
        if (*v < '0' || *v > '9') return kDefault;
        ms = ms * 10 + (*v - '0');
        if (ms > kMax) return kDefault;
    }
    return ms;
}

}  // namespace hs
