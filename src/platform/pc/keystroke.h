// One keystroke as the PC keyboard reports it: a character, and for keys
// without one (function and cursor keys, Alt combinations) character 0 and
// the key's scan code (platform/pc/scan_codes.h holds them).
#pragma once

#include <cstdint>

namespace hs {

struct Keystroke {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const Keystroke&) const = default;
};

inline Keystroke plain_key(uint8_t c) {
    return Keystroke{c, 0};
}
inline Keystroke extended_key(uint8_t s) {
    return Keystroke{0, s};
}

}  // namespace hs
