// The terminal modes the program looks after, in one place. Two tables:
//
// - the program's own modes, which it turns on once its screen is up (at
//   start and again every time it takes the terminal back after a command)
//   and off before it gives the terminal to a command and at the end, the
//   last one turned on going off first: keypad mode, xterm's "meta sends
//   Escape", bracketed paste, the mouse, and the keyboard protocol's
//   "disambiguate escape codes" flag (pushed on the terminal's stack of
//   flags, popped off it);
// - the modes a command may turn on and leave on, which go off as soon as
//   the command has ended and once more at the end, so that neither the
//   program's screen nor the user's shell afterwards inherits them.
//
// Beside them, the character sets as the program has them (character_sets),
// which anything else writing to the terminal may switch as well.
//
// The keyboard protocol's row waits for the terminal: the program asks,
// once its screen is up, whether the terminal has the protocol (queries),
// and only the terminal's answer turns the row on (learn_keyboard_protocol).
//
// A mode the program comes to need is one more row in the first table.
#pragma once

#include <cstddef>

#include "platform/terminal/capabilities.h"

namespace hs {

class TerminalModes {
  public:
    // Fills the tables for the terminal the capabilities describe. The
    // mouse is among the program's modes when the user wants it and the
    // description has mouse reports (kmous).
    void load(const TerminalCapabilities& capabilities, bool mouse_wanted);
    // Whether the program turns mouse reports on.
    bool mouse() const { return mouse_; }

    // The bytes for each moment, into out (terminated; cut short only when
    // cap is too small). Each returns the length.
    // The program's screen is up: its modes on.
    size_t program_on(char* out, size_t cap) const;
    // A command is about to run, or the program ends: its modes off.
    size_t program_off(char* out, size_t cap) const;
    // A command has ended, or the program ends: what a command left on, off,
    // the character sets first.
    size_t leftovers_off(char* out, size_t cap) const;
    // The character sets as the program sets them: G0 the ASCII set, G1
    // the ASCII set too or what the description's enacs makes it (the
    // line-drawing set, on the terminals that draw lines by shifting to G1:
    // the Linux console, screen, tmux), and G0 shifted in. For every whole repaint, since a
    // command, a binary file or a crashed program may leave them switched.
    size_t character_sets(char* out, size_t cap) const;
    // A command has ended, its leftovers are off, and the key that ends its
    // screen is read: bracketed paste, so that a paste there is one key.
    // It stays on until the program's modes go off again.
    size_t return_prompt_on(char* out, size_t cap) const;

    // Sent once the program's screen is up: does the terminal have the
    // keyboard protocol (its flags query), then the device attributes
    // request, which every terminal answers and so ends the answers.
    size_t queries(char* out, size_t cap) const;
    // The terminal has answered the flags query: the protocol's row is on
    // from now. Gives the bytes that turn it on, for when the program's
    // modes are on already (the others were turned on before it, so it is
    // still the last to go on and the first to go off).
    size_t learn_keyboard_protocol(char* out, size_t cap);

  private:
    void add_row(const char* on, const char* off, bool waits);

    struct Row {
        char on[48];
        char off[48];
        bool waits = false;  // on only once the terminal has said it has the mode
    };
    static constexpr int kMaxRows = 8;
    Row rows_[kMaxRows] = {};
    int count_ = 0;
    char character_sets_[64] = {};
    bool mouse_ = false;
};

}  // namespace hs
