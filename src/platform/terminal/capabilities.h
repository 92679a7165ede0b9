// What the terminal backend takes from the terminal's terminfo entry, read
// once when it opens: the strings that draw and clear, the terminal modes
// (modes.h) and the keys' sequences (key_sequences.h). A capability the
// entry lacks is null.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/terminal/key_sequences.h"

namespace hs {

struct TerminalCapabilities {
    const char* cup = nullptr;    // place the cursor: a terminal without it cannot serve
    const char* smcup = nullptr;  // the alternate screen on: the terminal has one
    const char* sgr0 = nullptr;   // attributes off
    const char* home = nullptr;   // the cursor to the top-left corner
    const char* ed = nullptr;     // erase from the cursor to the end of the screen
    const char* smkx = nullptr;   // keypad mode on
    const char* rmkx = nullptr;   // keypad mode off
    const char* smm = nullptr;    // meta mode: a terminal of xterm's kind
    const char* kmous = nullptr;  // the terminal reports the mouse
    const char* enacs = nullptr;  // the line-drawing set made ready (as G1, where a shift draws)
    // The sequence of each key of key_sequences::kCapabilities, row by row.
    const char* keys[std::size(key_sequences::kCapabilities)] = {};
};

// A string capability by its terminfo name, or null when the entry has none.
using CapabilityLookup = const char* (*)(const char* name);

// Everything above, through the lookup.
TerminalCapabilities read_capabilities(CapabilityLookup lookup);

// A capability's text as it goes to the terminal: the padding terminfo
// writes as $<n> is left out (the terminal on the other side of a pty
// needs none). False, with out empty, when it does not fit.
bool capability_text(const char* capability, char* out, size_t cap);

}  // namespace hs
