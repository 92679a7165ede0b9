// Letters and digits as the data file's names and the text form's words
// take them: ASCII alone, whatever the locale (the DOS file system folds
// only ASCII letters, and the text form's words are ASCII).
#pragma once

#include <cstddef>

namespace hs {

// An ASCII letter or digit.
inline bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The character in lower case when it is an ASCII letter; any other byte
// as it is.
inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds the ASCII letters of text[0, n) to lower case, in place.
inline void ascii_lower_case(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) text[i] = ascii_lower(text[i]);
}

}  // namespace hs
