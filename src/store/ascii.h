// Letters as the data file's names and the text form's words take them:
// ASCII letters alone, whatever the locale, as the DOS file system folds
// them.
#pragma once

#include <cstddef>

namespace hs {

// Folds the ASCII letters of text[0, n) to lower case, in place; every
// other byte stays as it is.
inline void ascii_lower_case(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

}  // namespace hs
