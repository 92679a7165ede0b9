/*
 * Decodes outside text one character at a time and puts each through typed_cp437, stopping at the
 * first that has no typed form or no room, so only kConverted means a finished, terminated out.
 */
#include "platform/text/host_text.h"

#include <langinfo.h>
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "platform/text/cp437.h"

namespace hs {

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

HostText host_text_to_cp437(const char* in, bool utf8, char* out, size_t out_cap) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(in);
    size_t left = std::strlen(in);
    size_t len = 0;
    while (left > 0) {
        size_t used = 1;
        // Outside UTF-8 the byte is its own code point: 0xE9 is U+00E9, which becomes byte 130.
        char32_t code_point = p[0];
        if (utf8) {
            const Utf8Step step = utf8_step(p, left);
            if (step.status != Utf8Step::Ok) return HostText::kNoForm;
            used = step.length;
            code_point = step.code_point;
        }
        // As the keyboard gives it; control bytes are keys, not text, and
        // 0 ends the text.
        const int byte = typed_cp437(code_point);
        // The -1 for no form is below 32 as well.
        if (byte < 32 || byte == 127) return HostText::kNoForm;
        if (len + 1 >= out_cap) return HostText::kTooLong;
        out[len++] = static_cast<char>(byte);
        p += used;
        left -= used;
    }
    // Only an empty text gets here with out_cap 0.
    if (out_cap == 0) return HostText::kTooLong;
    out[len] = '\0';
    return HostText::kConverted;
}

}  // namespace hs
