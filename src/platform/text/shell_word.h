// A word of a command line that the program suggests to the user (a file
// to import, a copy to make), written so that the shell takes it back as
// it is and the terminal shows it as text.
#pragma once

#include <cstddef>

namespace hs {

// The word as it is when the shell would do nothing with it, else in single
// quotes (a quote inside as '\''); control characters in it in their
// visible form (visible_text.h). out always ends up terminated.
void shell_word(const char* word, char* out, size_t cap);

}  // namespace hs
