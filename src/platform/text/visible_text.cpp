#include "platform/text/visible_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/text/cp437.h"
#include "platform/text/host_text.h"

namespace hs {

size_t visible_text(const char* text, bool utf8, char* out, size_t cap) {
    if (cap == 0) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::strlen(text);
    size_t len = 0;
    while (left > 0) {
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
            const Utf8Step step = utf8_step(p, left);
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
        if (len + n >= cap) break;
        std::memcpy(out + len, form, n);
        len += n;
        p += used;
        left -= used;
    }
    out[len] = '\0';
    return len;
}

size_t visible_text(const char* text, char* out, size_t cap) {
    return visible_text(text, locale_is_utf8(), out, cap);
}

}  // namespace hs
