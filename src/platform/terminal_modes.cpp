#include "platform/terminal_modes.h"

#include <cstring>

namespace hs {

namespace {

// What a command may leave on, and the bytes that turn it off: the modes
// of xterm and its kind, which terminals without them ignore. An alternate
// screen is left with the plain switch (47): 1049 would also put the cursor
// back where it was saved long ago, and rxvt clears the screen it is on
// when 1047 is reset, the normal screen included.
constexpr const char* kLeftovers[] = {
    "\x1b[?47l",                                     // an alternate screen it did not leave
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l",  // mouse reporting
    "\x1b[?2004l",                                   // bracketed paste
    "\x1b[?1l",                                      // application cursor keys
    "\x1b>",                                         // application keypad
    "\x1b[?7h",                                      // autowrap (a command may turn it off)
    "\x1b[m",                                        // colours and attributes
};

// xterm's "meta sends Escape" (1036), saved before it goes on and restored
// when it goes off: a terminal that cannot restore it is left with it off,
// which is xterm's default.
constexpr const char kMetaSendsEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr const char kMetaSendsEscapeOff[] = "\x1b[?1036l\x1b[?1036r";

// Appends text at out[len], keeping room for the terminator.
void append(char* out, size_t cap, size_t& len, const char* text) {
    const size_t n = std::strlen(text);
    if (cap == 0 || len + n + 1 > cap) return;
    std::memcpy(out + len, text, n);
    len += n;
    out[len] = '\0';
}

void start(char* out, size_t cap, size_t& len) {
    len = 0;
    if (cap > 0) out[0] = '\0';
}

}  // namespace

bool capability_text(const char* capability, char* out, size_t cap) {
    if (cap == 0) return false;
    size_t len = 0;
    for (const char* p = capability ? capability : ""; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        if (len + 1 >= cap) {
            out[0] = '\0';
            return false;
        }
        out[len++] = *p;
    }
    out[len] = '\0';
    return true;
}

void TerminalModes::load(Lookup capability) {
    count_ = 0;
    // Keypad mode: the keys then send what the description lists for them
    // (without it st sends Delete as the bytes of Shift+F1, and rxvt's
    // keypad means something else).
    Row& keypad = rows_[count_];
    if (capability_text(capability("smkx"), keypad.on, sizeof keypad.on) &&
        capability_text(capability("rmkx"), keypad.off, sizeof keypad.off) &&
        (keypad.on[0] || keypad.off[0]))
        ++count_;
    // Alt with a key arrives as Esc and the key, as every other terminal
    // sends it, instead of xterm's default of an accented letter. The
    // terminals of xterm's kind say so by the meta mode (smm) of their
    // descriptions.
    if (capability("smm")) {
        Row& meta = rows_[count_++];
        capability_text(kMetaSendsEscapeOn, meta.on, sizeof meta.on);
        capability_text(kMetaSendsEscapeOff, meta.off, sizeof meta.off);
    }
}

size_t TerminalModes::program_on(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    for (int i = 0; i < count_; ++i) append(out, cap, len, rows_[i].on);
    return len;
}

size_t TerminalModes::program_off(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    for (int i = count_ - 1; i >= 0; --i) append(out, cap, len, rows_[i].off);
    return len;
}

size_t TerminalModes::leftovers_off(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    for (const char* reset : kLeftovers) append(out, cap, len, reset);
    return len;
}

}  // namespace hs
