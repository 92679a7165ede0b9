/*
 * Turns mouse and paste events into the keystrokes a read receives. ClickTargets maps an action on
 * a cell to one or two keys; KeystrokeFeed carries state from one read to the next: a second key
 * still owed, and whether a paste is open. A read asks owed first, then passes events to take
 * until it returns true, and must ignore key when the result is false.
 */
#include "platform/pc/key_wait.h"

namespace hs {

bool ClickTargets::add(MouseEvent::Action action, int top, int left, int bottom, int right,
                       Keystroke first, Keystroke second) {
    if (count_ == kMax || top < 1 || left < 1 || bottom > 255 || right > 255 || top > bottom ||
        left > right)
        return false;
    Target& t = targets_[count_++];
    t.action = action;
    t.top = static_cast<uint8_t>(top);
    t.left = static_cast<uint8_t>(left);
    t.bottom = static_cast<uint8_t>(bottom);
    t.right = static_cast<uint8_t>(right);
    t.keys[0] = first;
    t.keys[1] = second;
    // A second key with character 0 and scan code 0 stands for no second key.
    t.count = second == Keystroke{} ? 1 : 2;
    return true;
}

int ClickTargets::keystrokes_for(const MouseEvent& event, Keystroke out[2]) const {
    for (int i = 0; i < count_; ++i) {
        const Target& t = targets_[i];
        if (t.action != event.action || event.row < t.top || event.row > t.bottom ||
            event.col < t.left || event.col > t.right)
            continue;
        for (int k = 0; k < t.count; ++k) out[k] = t.keys[k];
        return t.count;
    }
    return 0;
}

bool KeystrokeFeed::owed(const KeyWait& wait, Keystroke& key) {
    if (owed_ == Keystroke{}) return false;
    key = owed_;
    // Cleared before the kind is checked, so a key this read refuses cannot surface in a later
    // one.
    owed_ = {};
    return wait.kind == KeyWait::kMainScreen;
}

bool KeystrokeFeed::take(const InputEvent& event, const KeyWait& wait, Keystroke& key) {
    if (in_paste_) {
        if (event.kind == InputEvent::kPasteEnd) {
            in_paste_ = false;
            key = kPasteKey;
            return !typing_paste_;
        }
        key = event.key;
        // Mouse events inside a paste are swallowed, and so are extended keys, whose character is
        // 0.
        return event.kind == InputEvent::kKey && typing_paste_ && pasted_byte_types(key.ch);
    }
    switch (event.kind) {
        case InputEvent::kKey:
            key = event.key;
            return true;
        case InputEvent::kPasteStart:
            in_paste_ = true;
            // Fixed here, so the paste keeps its treatment even if a different wait is passed
            // before it ends.
            typing_paste_ = wait.types_paste();
            return false;
        case InputEvent::kMouse: {
            Keystroke keys[2];
            const int n = wait.mouse_keystrokes(event.mouse, keys);
            if (n == 2) owed_ = keys[1];
            key = keys[0];
            return n > 0;
        }
        default:  // a paste's end without its start
            return false;
    }
}

}  // namespace hs
