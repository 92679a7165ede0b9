// The key reader: one keystroke, turned into the program's key code, with
// the information window made current and cleared before it returns.
#pragma once

#include <cstdint>

#include "platform/pc/keystroke.h"
#include "platform/pc/scan_codes.h"
#include "store/context.h"

namespace hs {

// 0-25 letters, 26-35 digits, 36-45 F1-F10, 71-82 the cursor block, and
// 300 plus the character for every other keystroke.
using KeyCode = int16_t;

namespace key {
constexpr KeyCode F1 = 36, F9 = 44, F10 = 45;
// The cursor block keeps its scan codes.
constexpr KeyCode Home = scan::Home, Up = scan::Up, PgUp = scan::PgUp, Left = scan::Left,
                  Right = scan::Right, End = scan::End, Down = scan::Down, PgDn = scan::PgDn,
                  Ins = scan::Ins;
constexpr KeyCode CtrlF = 306;
constexpr KeyCode Tab = 309, Esc = 327, Space = 332, Quote = 339, Plus = 343, Minus = 345,
                  Slash = 347, Semicolon = 359, Equals = 361, Question = 363, OpenBracket = 391,
                  Backslash = 392, CloseBracket = 393;
}  // namespace key

KeyCode map_keystroke(Keystroke keystroke);
KeyCode read_key(Context& ctx);
// read_key for the main loop, on the main screen: the mouse acts there, on
// the click targets the main screen gives.
KeyCode read_main_screen_key(Context& ctx, const ClickTargets& targets);
// read_key for a prompt that asks for one of the programmable keys (which
// key to show, program, move, or run in auto mode): a click on a key
// answers as that key, as it presses the key on the main screen, and the
// rest of the mouse does nothing (key_click_targets).
KeyCode read_key_choice(Context& ctx);

inline bool is_operation_key(KeyCode code) {
    return code >= 0 && code <= 35;
}
inline bool is_directory_key(KeyCode code) {
    return code >= key::F1 && code <= key::F9;
}
inline bool is_programmable_key(KeyCode code) {
    return code >= 0 && code <= key::F9;
}

}  // namespace hs
