#include "platform/terminal/key_decoder.h"

#include <cstring>

#include "platform/pc/key_wait.h"
#include "platform/pc/scan_codes.h"
#include "platform/terminal/key_sequences.h"
#include "platform/text/cp437.h"

namespace hs {
namespace {

namespace seq = key_sequences;

constexpr uint8_t kEsc = 27;
constexpr size_t kLongest = KeyDecoder::kLongestSequence;

// The keypad character of a final byte of ESC O, or -1.
int keypad_char(uint8_t f) {
    for (const seq::KeypadRow& row : seq::kKeypad)
        if (row.final == f) return row.ch;
    return -1;
}

// The modifier bits of the keyboard protocol beyond xterm's: Super, Hyper
// and Meta, and the two locks, which say nothing about the key pressed.
constexpr int kSuper = 8, kHyper = 16, kMeta = 32, kLocks = 64 | 128;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Meta
// counts as Alt. The keyboard protocol counts 8 as Super and adds Hyper
// (no PC key), Meta (as Alt) and the Caps and Num Lock bits (ignored). An
// empty parameter (-1) means none.
bool modifier_bits(int m, uint8_t& mods) {
    mods = 0;
    if (m == -1) return true;
    if (m < 1 || m > 256) return false;
    const int b = (m - 1) & ~kLocks;
    if (b & kHyper) return false;
    if (b & 1) mods |= mod::Shift;
    if (b & (2 | kSuper | kMeta)) mods |= mod::Alt;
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

// The parameters of a key of the keyboard protocol, ESC [ code[:alternates]
// [; modifiers[:event] [; text]] u: the key's code, its modifier parameter
// and the kind of event (1 press, 2 repeat, 3 release).
struct ProtocolParams {
    long code = -1;
    int mods = 1;
    int event = 1;
    bool ok = false;
};

ProtocolParams parse_protocol_params(const uint8_t* p, size_t n) {
    ProtocolParams r;
    long values[2][2] = {{-1, -1}, {-1, -1}};  // the first two subfields of the first two fields
    int field = 0, sub = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            if (field < 2 && sub < 2) {
                long& v = values[field][sub];
                v = (v < 0 ? 0 : v) * 10 + (c - '0');
                if (v > 0x10FFFF) return r;
            }
        } else if (c == ':') {
            ++sub;
        } else if (c == ';') {
            ++field, sub = 0;
        } else {
            return r;
        }
    }
    if (values[0][0] < 0) return r;
    r.code = values[0][0];
    if (values[1][0] >= 0) r.mods = static_cast<int>(values[1][0]);
    if (values[1][1] >= 0) r.event = static_cast<int>(values[1][1]);
    r.ok = r.mods >= 1 && r.mods <= 256;
    return r;
}

// Whole decimal numbers separated by ';', at most cap of them, each below
// 65536: the fields of an answer or a mouse report. Returns how many, or -1.
int parse_numbers(const uint8_t* p, size_t n, int* out, int cap) {
    int count = 0;
    long v = -1;
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || p[i] == ';') {
            if (count == cap) return -1;
            out[count++] = v < 0 ? 0 : static_cast<int>(v);
            v = -1;
        } else if (p[i] >= '0' && p[i] <= '9') {
            v = (v < 0 ? 0 : v) * 10 + (p[i] - '0');
            if (v > 65535) return -1;
        } else {
            return -1;
        }
    }
    return count;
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
// The first byte after ESC [ of the terminal's own reports (the answers to
// the start-up queries, the SGR mouse): no key's sequence begins so.
bool opens_report(uint8_t c) {
    return c == '?' || c == '<';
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

// ESC [ M at p: the old mouse report, where the terminal was told to send
// it (elsewhere those bytes are Alt+[ and M).
bool old_mouse_start(const DecoderConfig& cfg, const uint8_t* p, size_t n) {
    return cfg.mouse_reports && n >= 3 && p[0] == kEsc && p[1] == '[' && p[2] == 'M';
}

// The decoding steps below are plain functions of the bytes and of what the
// decoder knows of the terminal (DecoderConfig); each gives the outcome for
// the bytes at the start of the input.
struct Step {
    enum Kind : uint8_t {
        NeedMore,     // they may start a longer sequence
        Key,          // len bytes give key
        Swallow,      // len bytes are a key the program does not take (F11, F12)
        Drop,         // len bytes mean nothing: unknown or malformed
        NotSequence,  // ESC [ or ESC O with nothing after it that continues a sequence
        Report,       // len bytes are a report of the terminal (TerminalReport)
    };
    Kind kind = Drop;
    size_t len = 1;
    Keystroke key{};
    TerminalReport report = TerminalReport::kNone;
    MouseReport mouse{};
};

Step need_more() {
    return {Step::NeedMore, 0, {}};
}
Step key(Keystroke k, size_t len) {
    return {Step::Key, len, k};
}
Step drop(size_t len) {
    return {Step::Drop, len, {}};
}
Step not_sequence() {
    return {Step::NotSequence, 2, {}};
}
Step report(TerminalReport r, size_t len, MouseReport m = {}) {
    return {Step::Report, len, {}, r, m};
}

Step named(PcKey k, uint8_t mods, size_t len) {
    const uint8_t s = pc_scan(k, mods);
    if (s == 0) return {Step::Swallow, len, {}};
    return key(extended_key(s), len);
}
Step named(const seq::Row& row, uint8_t mods, size_t len) {
    return named(row.key, row.mods | mods, len);
}

Step alt_key(uint8_t c, size_t len) {
    const uint8_t s = alt_scan(c);
    return s != 0 ? key(extended_key(s), len) : drop(len);
}

// The row of ESC [ n ~ and its rxvt forms, in the terminal in use.
const seq::Row* tilde_row(const DecoderConfig& cfg, int n) {
    if (cfg.linux_console)
        if (const seq::Row* row = seq::find(seq::kLinuxConsoleTildeNumbers, n)) return row;
    return seq::find(seq::kTildeNumbers, n);
}

// The meaning of a complete ESC [ params final.
Step csi_key(const DecoderConfig& cfg, const Params& prm, uint8_t f, size_t len) {
    uint8_t m = 0;
    switch (f) {
        case '~': {
            if (prm.count == 1 && prm.value[0] == 200)
                return report(TerminalReport::kPasteStart, len);
            const seq::Row* row =
                prm.count >= 1 && prm.count <= 2 ? tilde_row(cfg, prm.value[0]) : nullptr;
            if (!row || !modifier_bits(prm.count == 2 ? prm.value[1] : -1, m)) return drop(len);
            return named(*row, m, len);
        }
        case '^':    // rxvt: Ctrl
        case '$':    // rxvt: Shift
        case '@': {  // rxvt: Ctrl+Shift
            const seq::Row* row = prm.count == 1 ? tilde_row(cfg, prm.value[0]) : nullptr;
            if (!row) return drop(len);
            m = f == '^' ? mod::Ctrl : f == '$' ? mod::Shift : mod::Ctrl | mod::Shift;
            return named(*row, m, len);
        }
        case 'Z':  // Shift+Tab
            if (prm.count == 0 || (prm.count == 2 && is_unit(prm.value[0]) && prm.value[1] == 2))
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

Step builtin(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final);

// The key the usual bytes of a key give: decoded as if they had come
// from the terminal, the wait for more already run out.
Step as_usual(const DecoderConfig& cfg, const uint8_t* bytes, size_t n, size_t len) {
    const Step s = builtin(cfg, bytes, n, true);
    return s.kind == Step::Key && s.len == n ? key(s.key, len) : drop(len);
}

// A key of the keyboard protocol: ESC [ code ; modifiers u. Esc, Enter,
// Tab and Backspace give what the PC gives for them; every other key gives
// what its usual form gives (key_sequences.h): where the usual form is one
// the program drops, or the key has none, it gives nothing.
Step protocol_key(const DecoderConfig& cfg, const uint8_t* p, size_t n, size_t len) {
    const ProtocolParams prm = parse_protocol_params(p, n);
    if (!prm.ok) return drop(len);
    if (prm.event == 3) return {Step::Swallow, len, {}};  // a key let go
    const int b = (prm.mods - 1) & ~kLocks;
    if (b & (kSuper | kHyper | kMeta)) return drop(len);  // only ever as this form
    const uint8_t mods = static_cast<uint8_t>(b);
    long code = prm.code;
    for (const seq::ProtocolKeypadKeyRow& row : seq::kProtocolKeypadKeys)
        if (row.code == code) return named(row.key, mods, len);
    for (const seq::ProtocolKeypadRow& row : seq::kProtocolKeypadText)
        if (row.code == code) code = row.ch;
    for (const seq::ProtocolControlRow& row : seq::kProtocolControls)
        if (row.code == code) return key(pc_control_key(row.key, mods), len);
    if (code < 32 || code >= 0xE000) return drop(len);  // control codes, keys of no PC
    if (mods == 0) {                                    // a character, as typed
        const uint8_t ascii = static_cast<uint8_t>(code);
        if (code < 128) return as_usual(cfg, &ascii, 1, len);
        const int c = typed_cp437(static_cast<char32_t>(code));
        return c > 0 ? key(plain_key(static_cast<uint8_t>(c)), len) : drop(len);
    }
    uint8_t shifted = 0, ctrl = 0;
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code >= 'a' && code <= 'z') {
        shifted = static_cast<uint8_t>(code - 'a' + 'A');
        ctrl = static_cast<uint8_t>(code - 'a' + 1);
    } else {
        for (const seq::ProtocolTextRow& row : seq::kProtocolText)
            if (row.key == code) shifted = row.shifted, ctrl = row.ctrl;
        if (shifted == 0) return drop(len);  // no usual form with modifiers
    }
    // Alt is an Esc in front of what the key types with the rest.
    uint8_t typed = 0;
    switch (mods & ~mod::Alt) {
        case 0:
            typed = static_cast<uint8_t>(code);
            break;
        case mod::Shift:
            typed = shifted;
            break;
        case mod::Ctrl:
            typed = ctrl;
            break;
        default:
            return drop(len);  // Ctrl with Shift: no usual form
    }
    if (typed == 0) return drop(len);
    const uint8_t bytes[2] = {kEsc, typed};
    return (mods & mod::Alt) ? as_usual(cfg, bytes, 2, len) : as_usual(cfg, bytes + 1, 1, len);
}

// Digits and ';' only, as many fields as the terminal has to tell.
bool answer_fields(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) return false;
    return true;
}

// ESC [ ? ... and ESC [ < ...: the answers to the program's queries and
// the mouse's reports. Anything else of the kind is dropped.
Step private_sequence(const uint8_t* p, size_t n, uint8_t f, size_t len) {
    int v[3];
    if (p[0] == '?' && f == 'u' && parse_numbers(p + 1, n - 1, v, 1) == 1)
        return report(TerminalReport::kKeyboardFlags, len);
    if (p[0] == '?' && f == 'c' && n > 1 && answer_fields(p + 1, n - 1))
        return report(TerminalReport::kDeviceAttributes, len);
    if (p[0] == '<' && (f == 'M' || f == 'm') && parse_numbers(p + 1, n - 1, v, 3) == 3) {
        MouseReport m;
        m.button = static_cast<uint16_t>(v[0]);
        m.col = static_cast<uint16_t>(v[1]);
        m.row = static_cast<uint16_t>(v[2]);
        m.release = f == 'm';
        return report(TerminalReport::kMouse, len, m);
    }
    return drop(len);
}

// The old form of a mouse report, ESC [ M and three bytes (button, column
// and row, each plus 32), when the mouse is on: p[0..2] is ESC [ M.
Step old_mouse_report(const uint8_t* p, size_t n, bool final) {
    if (n < 6) return final ? drop(n) : need_more();
    MouseReport m;
    m.button = static_cast<uint16_t>(p[3] - 32);
    m.col = static_cast<uint16_t>(p[4] - 32);
    m.row = static_cast<uint16_t>(p[5] - 32);
    m.release = (m.button & 3) == 3 && (m.button & 64) == 0;
    if (p[3] < 32 || p[4] <= 32 || p[5] <= 32) return drop(6);
    return report(TerminalReport::kMouse, 6, m);
}

// The meaning of a complete ESC O params final.
Step ss3_key(const DecoderConfig& cfg, const Params& prm, uint8_t f, size_t len) {
    uint8_t m = 0;
    if (prm.count == 0) {
        if (cfg.keypad_cursor_block)
            if (const seq::Row* row = seq::find(seq::kKeypadCursorBlock, f))
                return named(*row, 0, len);
        const int c = keypad_char(f);
        if (c >= 0) return key(plain_key(static_cast<uint8_t>(c)), len);
        if (const seq::Row* row = seq::find(seq::kSs3LowerArrows, f)) return named(*row, 0, len);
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
Step control_sequence(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final,
                      size_t limit) {
    const bool csi = p[1] == '[';
    if (n == 2) return final ? not_sequence() : need_more();
    if (csi && p[2] == '[') {  // Linux console F1-F5
        if (n == 3) return final ? drop(3) : need_more();
        const uint8_t f = p[3];
        if (const seq::Row* row = seq::find(seq::kLinuxConsoleFinals, f)) return named(*row, 0, 4);
        return is_final(f) ? drop(4) : drop(3);
    }
    // The terminal's reports may be longer than any key.
    if (csi && n > 2 && opens_report(p[2])) limit += KeyDecoder::kLongestReport - kLongest;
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
    if (csi && params_end > 2 && opens_report(p[2]))
        return private_sequence(p + 2, params_end - 2, f, len);
    if (csi && f == 'u') return protocol_key(cfg, p + 2, params_end - 2, len);
    const Params prm = parse_params(p + 2, params_end - 2);
    if (!prm.ok) return drop(len);
    return csi ? csi_key(cfg, prm, f, len) : ss3_key(cfg, prm, f, len);
}

// One typed character (not Esc).
Step character(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final) {
    const uint8_t b = p[0];
    if (b == 0) return drop(1);                 // no PC key gives character 0
    if (b == 127) return key(plain_key(8), 1);  // the Backspace key
    if (b < 128) return key(plain_key(b), 1);
    if (!cfg.utf8) {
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
bool extra(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final, Step& out) {
    int best = -1;
    bool longer = false;
    for (int i = 0; i < cfg.extra_count; ++i) {
        const DecoderConfig::Extra& e = cfg.extra[i];
        if (e.len <= n) {
            if (std::memcmp(e.bytes, p, e.len) == 0 && (best < 0 || e.len > cfg.extra[best].len))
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
    out = key(cfg.extra[best].key, cfg.extra[best].len);
    return true;
}

// A sequence after the Esc that means Alt: p[0] is Esc, n >= 2. With the
// Esc in front, the whole stays within the longest sequence.
Step sequence_or_extra(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final) {
    Step s = not_sequence();
    if (p[1] == '[' || p[1] == 'O') {
        if (old_mouse_start(cfg, p, n)) return old_mouse_report(p, n, final);
        s = control_sequence(cfg, p, n, final, kLongest - 1);
        if (s.kind == Step::Key || s.kind == Step::Swallow || s.kind == Step::NeedMore ||
            s.kind == Step::Report)
            return s;
    }
    Step e;
    if (extra(cfg, p, n, final, e)) return e;
    return s;
}

// Everything the decoder knows by itself.
Step builtin(const DecoderConfig& cfg, const uint8_t* p, size_t n, bool final) {
    if (p[0] != kEsc) return character(cfg, p, n, final);
    if (n == 1) return final ? key(plain_key(kEsc), 1) : need_more();
    const uint8_t c = p[1];
    if (c == '[' || c == 'O') {
        if (old_mouse_start(cfg, p, n)) return old_mouse_report(p, n, final);
        const Step s = control_sequence(cfg, p, n, final, kLongest);
        if (s.kind != Step::NotSequence) return s;
        return alt_key(c, 2);  // Alt+[ or Alt+O
    }
    if (c == kEsc) {
        if (n == 2) return final ? key(extended_key(alt_scan(kEsc)), 2) : need_more();
        Step inner = sequence_or_extra(cfg, p + 1, n - 1, final);
        switch (inner.kind) {
            case Step::NeedMore:
                return inner;
            case Step::NotSequence:
                return key(extended_key(alt_scan(kEsc)), 2);
            case Step::Report:
                // A report right after an Esc: the Esc was the key.
                return key(plain_key(kEsc), 1);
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
    const Step s = character(cfg, p + 1, n - 1, final);
    if (s.kind == Step::NeedMore) return s;
    if (s.kind == Step::Key && s.len == 1) return alt_key(c, 2);
    return drop(s.len + 1);
}

// Whether buf[0, len) can only be the start of a report.
bool starts_report(const DecoderConfig& cfg, const uint8_t* buf, size_t len) {
    if (len >= 2 && buf[0] == kEsc && buf[1] == kEsc) ++buf, --len;  // the Esc key before it
    if (len < 3 || buf[0] != kEsc || buf[1] != '[') return false;
    return opens_report(buf[2]) || old_mouse_start(cfg, buf, len);
}

}  // namespace

bool keypad_sends_cursor_block(const char* term) {
    if (term == nullptr) return false;
    for (const char* name : seq::kKeypadCursorBlockTerminals) {
        const size_t n = std::strlen(name);
        if (std::strncmp(term, name, n) == 0 && (term[n] == '\0' || term[n] == '-')) return true;
    }
    return false;
}

bool names_linux_console(const char* term) {
    return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

bool KeyDecoder::add_sequence(const char* bytes, Keystroke key) {
    DecoderConfig& cfg = config_;
    const size_t len = std::strlen(bytes);
    if (len == 0 || len > sizeof cfg.extra[0].bytes || !is_table_keystroke(key)) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const Step s = builtin(cfg, p, len, true);
    if (s.kind == Step::Key || s.kind == Step::Swallow) return true;  // its own meaning stands
    for (int i = 0; i < cfg.extra_count; ++i)
        if (cfg.extra[i].len == len && std::memcmp(cfg.extra[i].bytes, p, len) == 0) return true;
    if (cfg.extra_count == DecoderConfig::kMaxExtra) return false;
    DecoderConfig::Extra& e = cfg.extra[cfg.extra_count++];
    e.len = static_cast<uint8_t>(len);
    std::memcpy(e.bytes, p, len);
    e.key = key;
    return true;
}

DecodeResult KeyDecoder::decode(const uint8_t* buf, size_t len, bool final) const {
    const DecoderConfig& cfg = config_;
    DecodeResult r;
    if (len == 0) return r;
    Step s = builtin(cfg, buf, len, final);
    if (s.kind == Step::Drop) {  // only what the built-in rules leave unexplained
        Step e;
        if (extra(cfg, buf, len, final, e)) s = e;
    }
    if (s.kind == Step::NeedMore) {
        r.need_more = true;
        r.report_pending = starts_report(cfg, buf, len);
        return r;
    }
    r.consumed = s.len;
    if (s.kind == Step::Report) {
        r.report = s.report;
        r.mouse = s.mouse;
    }
    if (s.kind == Step::Key) {
        r.have_key = true;
        r.key = s.key;
    }
    return r;
}

DecodeResult KeyDecoder::decode_paste(const uint8_t* buf, size_t len, bool final) const {
    static constexpr uint8_t kEnd[] = {kEsc, '[', '2', '0', '1', '~'};
    DecodeResult r;
    if (len == 0) return r;
    if (buf[0] == kEsc) {
        const size_t n = len < sizeof kEnd ? len : sizeof kEnd;
        if (std::memcmp(buf, kEnd, n) == 0) {
            if (n == sizeof kEnd) {
                r.consumed = n;
                r.report = TerminalReport::kPasteEnd;
                return r;
            }
            if (!final) {
                r.need_more = true;
                return r;
            }
        }
    }
    // Line ends and every other control character type nothing.
    if (!pasted_byte_types(buf[0])) {
        r.consumed = 1;
        return r;
    }
    const Step s = character(config_, buf, len, final);
    if (s.kind == Step::NeedMore) {
        r.need_more = true;
        return r;
    }
    r.consumed = s.len;
    r.have_key = s.kind == Step::Key;
    r.key = s.key;
    return r;
}

}  // namespace hs
