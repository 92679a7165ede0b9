// A line of the program's own on the user's terminal, folded at its blanks
// to the terminal's width, so that the terminal's wrap at its last column
// cuts no word in two.
#pragma once

#include <cstddef>

namespace hs {

// The columns of the terminal on fd; 0 when fd is no terminal (a file, a
// pipe), where nothing is folded.
int terminal_columns(int fd);

// Copies text (one line, without its line end) into out (cap bytes, always
// terminated when cap > 0), folded into lines of at most width columns, each
// but the last ending in '\n'. A line breaks at a blank, which goes; a word
// wider than a whole line (a long path) starts a line of its own and breaks
// after the last '/' that fits, else where the line is full. Characters
// count the columns the locale gives them, a byte that is no character one.
// With width 0 the text comes whole. Gives the length written; what does
// not fit is cut.
size_t fold_line(const char* text, int width, char* out, size_t cap);

}  // namespace hs
