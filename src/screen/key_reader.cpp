#include "screen/key_reader.h"

#include "screen/main_screen.h"

namespace hs {

KeyCode map_keystroke(Keystroke k) {
    if (k.ch == 0 && k.scan >= scan::F1 && k.scan <= scan::F10)
        return static_cast<KeyCode>(key::F1 + (k.scan - scan::F1));
    if (k.ch == 0 && k.scan >= scan::Home && k.scan <= scan::Ins)
        return static_cast<KeyCode>(k.scan);
    // Letters and digits are the operation keys' codes, their key indices.
    if (const int index = key_index_of(static_cast<char>(k.ch)); index >= 0)
        return static_cast<KeyCode>(index);
    return static_cast<KeyCode>(k.ch + 300);
}

namespace {

// The key's code, with the information window made current and cleared.
KeyCode key_read(Context& ctx, Keystroke keystroke) {
    const KeyCode code = map_keystroke(keystroke);
    select_information_window(ctx.console);
    ctx.console.clear_window();
    if (ctx.key_observer) ctx.key_observer(ctx);
    return code;
}

// The keys stand where they stand whatever the pages and the pane: one
// table serves every such prompt.
const ClickTargets& choice_targets() {
    static const ClickTargets targets = [] {
        ClickTargets t;
        key_click_targets(t);
        return t;
    }();
    return targets;
}

}  // namespace

KeyCode read_key(Context& ctx) {
    return key_read(ctx, ctx.keyboard.read_keystroke());
}

KeyCode read_main_screen_key(Context& ctx, const ClickTargets& targets) {
    return key_read(ctx, ctx.keyboard.read_keystroke(targets));
}

KeyCode read_key_choice(Context& ctx) {
    return key_read(ctx, ctx.keyboard.read_keystroke(choice_targets()));
}

}  // namespace hs
