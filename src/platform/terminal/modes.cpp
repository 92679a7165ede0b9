#include "platform/terminal/modes.h"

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

// Bracketed paste: pasted text comes between ESC [ 200 ~ and ESC [ 201 ~.
// A terminal without it ignores the mode, as it does every private mode it
// does not know.
constexpr const char kBracketedPasteOn[] = "\x1b[?2004h";
constexpr const char kBracketedPasteOff[] = "\x1b[?2004l";

// Mouse reports of presses and releases (1000) in the SGR form (1006), which
// has no limit on the columns; a terminal without the SGR form sends the old
// one, which the decoder reads as well.
constexpr const char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr const char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// The progressive-enhancement keyboard protocol: its flags pushed on the
// terminal's stack with "disambiguate escape codes" (1) alone, popped off at
// the end. The query asks for the flags in use; the device attributes
// request after it is answered by every terminal, so its answer tells that
// no answer to the query is coming.
constexpr const char kKeyboardProtocolOn[] = "\x1b[>1u";
constexpr const char kKeyboardProtocolOff[] = "\x1b[<u";
constexpr const char kQueries[] = "\x1b[?u\x1b[c";

// The ASCII set into G0 and G1, as terminals have them at power-on, and the
// shift back to G0 (SI, which also ends the shifts to G2 and G3).
constexpr const char kAsciiIntoG0AndG1[] = "\x1b(B\x1b)B";
constexpr const char kShiftToG0[] = "\x0f";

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

void TerminalModes::load(const TerminalCapabilities& capabilities, bool mouse_wanted) {
    count_ = 0;
    // The sets as curses makes them ready at start: what enacs says, after
    // the plain ASCII set that every screen of the program's is drawn in.
    char enacs[32];
    if (!capability_text(capabilities.enacs, enacs, sizeof enacs)) enacs[0] = '\0';
    size_t len;
    start(character_sets_, sizeof character_sets_, len);
    for (const char* part : {kAsciiIntoG0AndG1, static_cast<const char*>(enacs), kShiftToG0})
        append(character_sets_, sizeof character_sets_, len, part);
    // Keypad mode: the keys then send what the description lists for them
    // (without it st sends Delete as the bytes of Shift+F1, and rxvt's
    // keypad means something else).
    Row& keypad = rows_[count_];
    if (capability_text(capabilities.smkx, keypad.on, sizeof keypad.on) &&
        capability_text(capabilities.rmkx, keypad.off, sizeof keypad.off) &&
        (keypad.on[0] || keypad.off[0]))
        ++count_;
    // Alt with a key arrives as Esc and the key, as every other terminal
    // sends it, instead of xterm's default of an accented letter. The
    // terminals of xterm's kind say so by the meta mode (smm) of their
    // descriptions.
    if (capabilities.smm) add_row(kMetaSendsEscapeOn, kMetaSendsEscapeOff, false);
    add_row(kBracketedPasteOn, kBracketedPasteOff, false);
    // The mouse where the description says the terminal reports it.
    mouse_ = mouse_wanted && capabilities.kmous != nullptr;
    if (mouse_) add_row(kMouseOn, kMouseOff, false);
    add_row(kKeyboardProtocolOn, kKeyboardProtocolOff, true);
}

void TerminalModes::add_row(const char* on, const char* off, bool waits) {
    if (count_ == kMaxRows) return;
    Row& row = rows_[count_++];
    capability_text(on, row.on, sizeof row.on);
    capability_text(off, row.off, sizeof row.off);
    row.waits = waits;
}

size_t TerminalModes::program_on(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    for (int i = 0; i < count_; ++i)
        if (!rows_[i].waits) append(out, cap, len, rows_[i].on);
    return len;
}

size_t TerminalModes::program_off(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    for (int i = count_ - 1; i >= 0; --i)
        if (!rows_[i].waits) append(out, cap, len, rows_[i].off);
    return len;
}

size_t TerminalModes::return_prompt_on(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    append(out, cap, len, kBracketedPasteOn);
    return len;
}

size_t TerminalModes::queries(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    append(out, cap, len, kQueries);
    return len;
}

size_t TerminalModes::learn_keyboard_protocol(char* out, size_t cap) {
    size_t len;
    start(out, cap, len);
    for (int i = 0; i < count_; ++i) {
        Row& row = rows_[i];
        // The keyboard protocol's row is the one that waits for the answer.
        if (row.waits) {
            row.waits = false;
            append(out, cap, len, row.on);
        }
    }
    return len;
}

size_t TerminalModes::leftovers_off(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    append(out, cap, len, character_sets_);
    for (const char* reset : kLeftovers) append(out, cap, len, reset);
    return len;
}

size_t TerminalModes::character_sets(char* out, size_t cap) const {
    size_t len;
    start(out, cap, len);
    append(out, cap, len, character_sets_);
    return len;
}

}  // namespace hs
