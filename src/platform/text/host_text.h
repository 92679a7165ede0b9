// Text that reaches the program from outside in the locale's encoding (the
// command-line argument, a setting), turned into code page 437 the way the
// keyboard turns typed characters into it: the same text given from outside
// and typed at a prompt is the same bytes.
#pragma once

#include <cstddef>

namespace hs {

// Whether the locale's character set (LC_CTYPE, as set at start) is UTF-8.
bool locale_is_utf8();

enum class HostText { kConverted, kNoForm, kTooLong };

// Converts zero-terminated text into out, zero-terminated, one byte per
// character. In a UTF-8 locale (utf8 set) the text is UTF-8; in any other,
// each byte is one character, those from 128 up read as Latin-1, as the
// keyboard reads them. kNoForm when a character has no code page 437 form
// that typing gives: none at all, a malformed byte, or a control character
// or the picture that stands for one. kTooLong when out has no room.
HostText host_text_to_cp437(const char* in, bool utf8, char* out, size_t out_cap);

}  // namespace hs
