/*
 * Splits the notice into lines by width, then centres them by height; each text points into the
 * constant notice, unterminated, so length bounds it.
 */
#include "platform/terminal/layout.h"

#include <cstring>

namespace hs {

int place_notice(int rows, int cols, NoticeLine out[kNoticeLinesMax]) {
    const int width = cols > 0 ? cols : 1;
    int count = 0;
    for (const char* p = kTooSmallNotice; *p && count < kNoticeLinesMax;) {
        int len = static_cast<int>(std::strlen(p));
        if (len > width) {
            len = width;
            while (len > 0 && p[len] != ' ') --len;
            if (len == 0) len = width;
        }
        out[count++] = {p, len, 0, width > len ? (width - len) / 2 : 0};
        p += len;
        while (*p == ' ') ++p;
    }
    const int top = rows > count ? (rows - count) / 2 : 0;
    int shown = 0;
    // Lines past the bottom keep row 0, so only the returned count is valid.
    for (int i = 0; i < count && top + i < rows; ++i, ++shown) out[i].row = top + i;
    return shown;
}

}  // namespace hs
