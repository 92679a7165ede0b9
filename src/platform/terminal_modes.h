// The terminal modes the program looks after, in one place. Two tables:
//
// - the program's own modes, which it turns on once its screen is up (at
//   start and again every time it takes the terminal back after a command)
//   and off before it gives the terminal to a command and at the end, the
//   last one turned on going off first;
// - the modes a command may turn on and leave on, which go off as soon as
//   the command has ended and once more at the end, so that neither the
//   program's screen nor the user's shell afterwards inherits them.
//
// A mode the program comes to need is one more row in the first table.
#pragma once

#include <cstddef>

namespace hs {

class TerminalModes {
  public:
    // A string capability of the terminal's description by its terminfo
    // name, or null when the description has none.
    using Lookup = const char* (*)(const char* capability);

    // Fills the tables for the terminal the capabilities describe.
    void load(Lookup capability);

    // The bytes for each moment, into out (terminated; cut short only when
    // cap is too small). Each returns the length.
    // The program's screen is up: its modes on.
    size_t program_on(char* out, size_t cap) const;
    // A command is about to run, or the program ends: its modes off.
    size_t program_off(char* out, size_t cap) const;
    // A command has ended, or the program ends: what a command left on, off.
    size_t leftovers_off(char* out, size_t cap) const;

  private:
    struct Row {
        char on[48];
        char off[48];
    };
    static constexpr int kMaxRows = 8;
    Row rows_[kMaxRows] = {};
    int count_ = 0;
};

// A capability's text as it goes to the terminal: the padding terminfo
// writes as $<n> is left out (the terminal on the other side of a pty
// needs none). False, with out empty, when it does not fit.
bool capability_text(const char* capability, char* out, size_t cap);

}  // namespace hs
