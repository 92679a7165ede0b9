// Text for the user's terminal that cannot act on it: the lines the program
// leaves on standard error hold names and extensions that came from the
// user or from the disk, and an escape sequence in one of them must show
// as text, not make the terminal blink or retitle its window.
#pragma once

#include <cstddef>

namespace hs {

// Copies text into out (cap bytes, always terminated when cap > 0) with
// every control character in a visible form: the bytes 0-31 and 127 as
// \xHH, and the C1 controls 128-159 as \u0080 to \u009f. In a UTF-8 locale
// (utf8) they are the characters U+0080-U+009F, and a byte that is no part
// of a character shows as \xHH too; in any other locale they are the bytes
// 128-159 themselves. Gives the length written; what does not fit is cut,
// never inside one of these forms or a character.
size_t visible_text(const char* text, bool utf8, char* out, size_t cap);
// The same in the locale's own encoding.
size_t visible_text(const char* text, char* out, size_t cap);

// Writes the visible form of text on fd, a piece at a time, so that a text
// of any length goes out whole. False when a write fails.
bool write_visible_text(int fd, const char* text, bool utf8);
// A line of the program's own on fd: the visible form of text in the
// locale's encoding, then a newline once the text is out. False when a
// write fails.
bool write_visible_line(int fd, const char* text);

}  // namespace hs
