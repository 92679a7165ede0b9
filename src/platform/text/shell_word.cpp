/*
 * Looks for a byte outside a fixed set of plain ones, puts the word in single quotes if there is
 * one, and passes either form through visible_text.
 */
#include "platform/text/shell_word.h"

#include <cctype>
#include <cstring>

#include "platform/text/visible_text.h"

namespace hs {

void shell_word(const char* word, char* out, size_t cap) {
    // An empty word needs quotes, or it would vanish from the command line.
    bool plain = word[0] != '\0';
    for (const char* p = word; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        plain = plain && (std::isalnum(c) || std::strchr("/._-+,:@%", c) || c >= 0x80);
    }
    if (plain) {
        visible_text(word, out, cap);
        return;
    }
    // Room for every byte of the word as a quote written out in four.
    char quoted[4 * 4096 + 3];
    size_t n = 0;
    quoted[n++] = '\'';
    // The margin of six covers a four-byte quote, the closing quote and the terminator.
    for (const char* p = word; *p && n + 6 < sizeof quoted; ++p) {
        if (*p == '\'') {
            std::memcpy(quoted + n, "'\\''", 4);
            n += 4;
        } else {
            quoted[n++] = *p;
        }
    }
    quoted[n++] = '\'';
    quoted[n] = '\0';
    visible_text(quoted, out, cap);
}

}  // namespace hs
