/*
 * Turns each keystroke into one KeyCode and empties the information window before handing it back.
 */
#include "shell/key_reader.h"

#include "screen/main_screen.h"

namespace hs {

KeyCode map_keystroke(Keystroke k) {
    if (k.ch == 0 && k.scan >= scan::F1 && k.scan <= scan::F10)
        return static_cast<KeyCode>(key::F1 + (k.scan - scan::F1));
    if (k.ch == 0 && k.scan >= scan::Home && k.scan <= scan::Ins)
        return static_cast<KeyCode>(k.scan);
    if (k.ch >= 'a' && k.ch <= 'z') return static_cast<KeyCode>(k.ch - 'a');
    if (k.ch >= 'A' && k.ch <= 'Z') return static_cast<KeyCode>(k.ch - 'A');
    // Digits follow the letters' 0-25: '0' (48) gives 26, '9' gives 35.
    if (k.ch >= '0' && k.ch <= '9') return static_cast<KeyCode>(k.ch - 22);
    // With ch 0, a scan code unmatched above becomes 300.
    return static_cast<KeyCode>(k.ch + 300);
}

KeyCode read_key(Context& ctx) {
    const KeyCode code = map_keystroke(ctx.keyboard.read_keystroke());
    // Cleared after the read, so a message stays until a key arrives.
    select_information_window(ctx.console);
    ctx.console.clear_window();
    if (ctx.key_observer) ctx.key_observer(ctx);
    return code;
}

}  // namespace hs
