/*
 * Turns text into a form whose control characters show as escapes. visible_part does the work for
 * one buffer and reports how much text it consumed; visible_text calls it once and drops the rest,
 * while write_visible_text calls it again from where it stopped until the text is used up.
 */
#include "platform/text/visible_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/system/write_fully.h"
#include "platform/text/cp437.h"
#include "platform/text/host_text.h"

namespace hs {

namespace {

// The visible form of as much of text[0, left) as fits into out (cap bytes,
// terminated), never cutting a form or a character; gives its length, and
// in used how many bytes of text it shows.
size_t visible_part(const uint8_t* p, size_t left, bool utf8, char* out, size_t cap,
                    size_t* used_total) {
    size_t len = 0;
    size_t taken = 0;
    while (taken < left) {
        char form[8];
        size_t used = 1;
        size_t n = 0;
        if (*p < 0x20 || *p == 0x7f) {
            n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\x%02x", *p));
        } else if (*p < 0x80) {
            form[n++] = static_cast<char>(*p);
        } else if (!utf8) {
            if (*p < 0xa0)
                n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\u%04x", *p));
            else
                form[n++] = static_cast<char>(*p);
        } else {
            const Utf8Step step = utf8_step(p, left - taken);
            // used stays 1, so decoding resumes at the very next byte: a lone 0xE2 0x82 at the end
            // shows as \xe2\x82.
            if (step.status != Utf8Step::Ok) {
                n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\x%02x", *p));
            } else if (step.code_point < 0xa0) {
                used = step.length;
                n = static_cast<size_t>(std::snprintf(form, sizeof form, "\\u%04x",
                                                      static_cast<unsigned>(step.code_point)));
            } else {
                used = step.length;
                std::memcpy(form, p, used);
                n = used;
            }
        }
        // Leaves before taken moves, so a form that does not fit is shown whole by the next call.
        if (len + n >= cap) break;
        std::memcpy(out + len, form, n);
        len += n;
        p += used;
        taken += used;
    }
    out[len] = '\0';
    *used_total = taken;
    return len;
}

}  // namespace

size_t visible_text(const char* text, bool utf8, char* out, size_t cap) {
    if (cap == 0) return 0;
    size_t used = 0;
    return visible_part(reinterpret_cast<const uint8_t*>(text), std::strlen(text), utf8, out, cap,
                        &used);
}

size_t visible_text(const char* text, char* out, size_t cap) {
    return visible_text(text, locale_is_utf8(), out, cap);
}

bool write_visible_text(int fd, const char* text, bool utf8) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::strlen(text);
    char piece[1024];
    while (left > 0) {
        size_t used = 0;
        // Given all the text that is left, not a slice, so a character at a piece's end is not
        // mistaken for a truncated one. A piece has room for any form, so each round moves on.
        const size_t len = visible_part(p, left, utf8, piece, sizeof piece, &used);
        if (!write_fully(fd, piece, len)) return false;
        p += used;
        left -= used;
    }
    return true;
}

bool write_visible_line(int fd, const char* text) {
    return write_visible_text(fd, text, locale_is_utf8()) && write_fully(fd, "\n", 1);
}

}  // namespace hs
