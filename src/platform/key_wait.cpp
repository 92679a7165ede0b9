/*
 * Keeps a table of screen rectangles with the one or two keystrokes a mouse action gives on each,
 * and looks events up in it in insertion order.
 */
#include "platform/key_wait.h"

namespace hs {

bool ClickTargets::add(MouseEvent::Action action, int top, int left, int bottom, int right,
                       Keystroke first, Keystroke second) {
    // Bounds are checked before a slot is claimed, so a refused area leaves the table as it was;
    // 255 is the most that survives the narrowing to uint8_t below.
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

}  // namespace hs
