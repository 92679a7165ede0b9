// The PC keyboard's scan codes, the one place that holds them: what each
// extended key gives alone and with Shift, Ctrl or Alt, and what Alt gives
// with the keys that type a character. The key decoder, the scripted backend
// and the key reader all take their codes from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/keystroke.h"

namespace hs {

namespace scan {

// F1-F10 are a base plus 0-9, one base for each modifier.
constexpr uint8_t F1 = 59, F10 = 68;
constexpr uint8_t ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;

// The cursor block, plain; grey keys and keypad give the same. The
// keypad's middle key (5 with Num Lock off) has a code of its own, which no
// key of the program owns.
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Center = 76, Right = 77, End = 79,
                  Down = 80, PgDn = 81, Ins = 82, Del = 83;
// The cursor keys with Ctrl that the line editor acts on.
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
                  CtrlPgUp = 132;

constexpr uint8_t ShiftTab = 15, CtrlTab = 148, AltTab = 165;

// The cursor block in PcKey order (Home Up PgUp Left Right End Down PgDn Ins
// Del, then the keypad's middle key): plain, Ctrl and Alt are the PC
// enhanced keyboard's codes; 0 where it gives none (Alt with the keypad's
// middle key types a character by its number there). The PC has no codes of
// its own for Shift with a cursor key, so those get the plain code + 100
// (171-183, which nothing else uses): they must not fall in 71-83, where the
// main loop would take them for the plain keys.
constexpr uint8_t kCursorPlain[11] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 76};
constexpr uint8_t kCursorCtrl[11] = {119, 141, 132, 115, 116, 117, 145, 118, 146, 147, 143};
constexpr uint8_t kCursorAlt[11] = {151, 152, 153, 155, 157, 159, 160, 161, 162, 163, 0};
constexpr uint8_t kShiftCursorOffset = 100;

// Alt with the letters A-Z, by the key's place on the PC keyboard.
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with the other keys that have an Alt code: the byte the key types
// alone, and the code.
struct AltRow {
    uint8_t byte;
    uint8_t code;
};
constexpr AltRow kAltOther[] =
    {
        {'1', 120},  {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
        {'7', 126},  {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
        {'[', 26},   {']', 27},  {';', 39},  {'\'', 40}, {'`', 41},  {'\\', 43},
        {',', 51},   {'.', 52},  {'/', 53},  {8, 14},    {127, 14},  // Backspace, as ^H and as DEL
        {13, 28},                                                    // Enter
        {9, AltTab},                                                 // Tab
        {27, 1},                                                     // Esc
};

}  // namespace scan

// Modifier bits, as xterm counts them in its modifier parameter (value - 1).
namespace mod {
constexpr uint8_t Shift = 1, Alt = 2, Ctrl = 4;
}  // namespace mod

// The extended keys by name. F1-F10 come first, in order, so that a
// function key's code is its base plus the key's place; the cursor block
// and the keypad's middle key follow in the order of the tables above. F11
// and F12 are named so that their sequences can be told and dropped; Tab is
// there for Tab with modifiers.
enum class PcKey : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PgUp,
    Left,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del,
    Center,  // the keypad's 5 with Num Lock off
    Tab,
    Count
};

// The scan code of a key with modifiers; where two or more are held the
// strongest counts (Alt, then Ctrl, then Shift), as the PC reports them. 0
// for a key the program does not take (F11 and F12, Alt with the keypad's
// middle key) and for plain Tab, which is a character (9).
constexpr uint8_t pc_scan(PcKey key, uint8_t mods) {
    const int k = static_cast<int>(key);
    if (key == PcKey::F11 || key == PcKey::F12) return 0;
    if (key == PcKey::Tab) {
        if (mods & mod::Alt) return scan::AltTab;
        if (mods & mod::Ctrl) return scan::CtrlTab;
        return mods & mod::Shift ? scan::ShiftTab : 0;
    }
    if (key <= PcKey::F10) {
        if (mods & mod::Alt) return static_cast<uint8_t>(scan::AltF1 + k);
        if (mods & mod::Ctrl) return static_cast<uint8_t>(scan::CtrlF1 + k);
        if (mods & mod::Shift) return static_cast<uint8_t>(scan::ShiftF1 + k);
        return static_cast<uint8_t>(scan::F1 + k);
    }
    const int i = k - static_cast<int>(PcKey::Home);
    if (mods & mod::Alt) return scan::kCursorAlt[i];
    if (mods & mod::Ctrl) return scan::kCursorCtrl[i];
    if (mods & mod::Shift)
        return static_cast<uint8_t>(scan::kCursorPlain[i] + scan::kShiftCursorOffset);
    return scan::kCursorPlain[i];
}

// The scan code of Alt with the key that types byte c; 0 when the PC has
// none (shifted symbols, control characters, non-ASCII).
constexpr uint8_t alt_scan(uint8_t c) {
    if (c >= 'a' && c <= 'z') return scan::kAltLetter[c - 'a'];
    if (c >= 'A' && c <= 'Z') return scan::kAltLetter[c - 'A'];
    for (const scan::AltRow& row : scan::kAltOther)
        if (row.byte == c) return row.code;
    return 0;
}

// The four keys that type a control character, and what the PC gives for
// each with modifiers, the strongest counting as in pc_scan: Esc stays Esc
// with Shift or Ctrl, Enter with Ctrl is a line feed (10), Tab is a scan
// code with any modifier, Backspace with Ctrl is DEL (127); Alt gives each
// its Alt code.
enum class ControlKey : uint8_t { Esc, Enter, Tab, Backspace };
constexpr Keystroke pc_control_key(ControlKey key, uint8_t mods) {
    constexpr uint8_t kTyped[] = {27, 13, 9, 8};  // alone
    const uint8_t typed = kTyped[static_cast<int>(key)];
    if (mods & mod::Alt) return extended_key(alt_scan(typed));
    switch (key) {
        case ControlKey::Enter:
            return plain_key(mods & mod::Ctrl ? 10 : 13);
        case ControlKey::Tab:
            return mods != 0 ? extended_key(pc_scan(PcKey::Tab, mods)) : plain_key(9);
        case ControlKey::Backspace:
            return plain_key(mods & mod::Ctrl ? 127 : 8);
        default:
            return plain_key(27);
    }
}

// Alt added to a keystroke: the Alt code of a character's key, or of an
// extended key with the modifiers it already has (rxvt and others send Alt
// as an Esc in front of the key's own sequence). False when the PC has no
// such key.
bool with_alt(Keystroke k, Keystroke& out);

// Whether a PC keyboard gives this keystroke: a character 1-255 (scan code
// 0), or character 0 with the scan code of one of the extended keys above.
bool is_table_keystroke(Keystroke key);

}  // namespace hs
