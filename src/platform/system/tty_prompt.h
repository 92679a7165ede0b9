// Questions that the command-line tools ask outside the full screen: a
// secret on the controlling terminal with echo off (the codeword), and a
// one-line answer on standard input ("Edit again? [y/n]").
#pragma once

#include <cstddef>

namespace hs {

enum class SecretStatus {
    kRead,        // out holds the line typed, without its line end
    kNoTerminal,  // the process has no controlling terminal to ask on
    kFailed,      // the terminal could not be read (end of input, an error)
};

// Writes the prompt on the controlling terminal, reads one line there with
// echo off and puts the echo back, whatever happens: a signal that arrives
// meanwhile finds the terminal restored before it takes effect (one that was
// ignored when the program started stays ignored). At most
// out_cap - 1 bytes are kept; the rest of the line is read and dropped.
SecretStatus read_secret(const char* prompt, char* out, size_t out_cap);

// Writes the question on standard error and reads one line from standard
// input, a byte at a time so that nothing beyond the line is taken from
// whoever reads the input next. False at the end of the input.
bool ask_line(const char* question, char* out, size_t out_cap);

}  // namespace hs
