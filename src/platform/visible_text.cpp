/*
 * Copies bytes through, replacing control characters by escapes, and stops at the first form that
 * would leave no room for the terminator.
 */
#include "platform/visible_text.h"

#include <cstdio>
#include <cstring>

namespace hs {

size_t visible_text(const char* text, char* out, size_t cap) {
    if (cap == 0) return 0;
    size_t len = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        char form[8];
        size_t n = 1;
        form[0] = static_cast<char>(*p);
        if (*p < 0x20 || *p == 0x7f) {
            // Byte 27 becomes the four characters \x1b.
            n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\x%02x", *p));
        } else if (*p == 0xc2 && p[1] >= 0x80 && p[1] <= 0x9f) {
            // After 0xC2 the second byte equals the code point: 0xC2 0x85 is U+0085.
            n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\u%04x", p[1]));
            ++p;
        }
        if (len + n >= cap) break;
        std::memcpy(out + len, form, n);
        len += n;
    }
    out[len] = '\0';
    return len;
}

}  // namespace hs
