// Text for the user's terminal that cannot act on it: the lines the program
// leaves on standard error hold names and extensions that came from the
// user or from the disk, and an escape sequence in one of them must show
// as text, not make the terminal blink or retitle its window.
#pragma once

#include <cstddef>

namespace hs {

// Copies text into out (cap bytes, always terminated when cap > 0) with
// every control character in a visible form: the bytes 0-31 and 127 as \xHH
// and the C1 controls U+0080-U+009F, as UTF-8 encodes them, as \u0080 to
// \u009f. Gives the length written; what does not fit is cut, never inside
// one of these forms.
size_t visible_text(const char* text, char* out, size_t cap);

}  // namespace hs
