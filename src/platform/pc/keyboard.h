// The two keyboard reads the program uses. read_keystroke gives a whole PC
// keystroke; read_char gives one byte at a time, an extended key as 0 and then
// its scan code at the next call, as the classic console read does.
//
// Two of the reads say what waits (key_wait.h): the main screen's key read,
// where the mouse acts on the screen's click targets, and a text field's
// character read, into which a paste is typed. Everywhere else a paste is
// one key that nothing owns and the mouse does nothing.
#pragma once

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"

namespace hs {

class Keyboard {
  public:
    Keyboard(Backend& backend, const Console& console) : backend_(backend), console_(console) {}

    Keystroke read_keystroke() { return backend_.wait_keystroke(console_, KeyWait{}); }
    // The main screen's key read.
    Keystroke read_keystroke(const ClickTargets& targets) {
        return backend_.wait_keystroke(console_, KeyWait{KeyWait::kMainScreen, &targets});
    }

    uint8_t read_char() { return read_byte(KeyWait{}); }
    // The plain character read of a text field.
    uint8_t read_field_char() { return read_byte(KeyWait{KeyWait::kTextField, nullptr}); }

  private:
    uint8_t read_byte(const KeyWait& wait) {
        if (pending_scan_ >= 0) {
            const uint8_t s = static_cast<uint8_t>(pending_scan_);
            pending_scan_ = -1;
            return s;
        }
        const Keystroke k = backend_.wait_keystroke(console_, wait);
        if (k.ch == 0) pending_scan_ = k.scan;
        return k.ch;
    }

    Backend& backend_;
    const Console& console_;
    int pending_scan_ = -1;  // the scan code still owed to read_char
};

}  // namespace hs
