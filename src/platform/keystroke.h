// One keystroke as the PC keyboard reports it: a character, and for keys
// without one (function and cursor keys, Alt combinations) character 0 and
// the key's scan code.
#pragma once

#include <cstdint>

namespace hs {

struct Keystroke {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const Keystroke&) const = default;
};

// PC scan codes of the extended keys the program tells apart.
namespace scan {
constexpr uint8_t F1 = 59, F10 = 68;
constexpr uint8_t ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                  PgDn = 81, Ins = 82, Del = 83;
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
                  CtrlPgUp = 132;
constexpr uint8_t ShiftTab = 15;
}  // namespace scan

inline Keystroke plain_key(uint8_t c) {
    return Keystroke{c, 0};
}
inline Keystroke extended_key(uint8_t s) {
    return Keystroke{0, s};
}

}  // namespace hs
