// The two keyboard reads the program uses. read_keystroke gives a whole PC
// keystroke; read_char gives one byte at a time, an extended key as 0 and then
// its scan code at the next call, as the classic console read does.
// read_answer_key is the whole keystroke for a question that any one key
// answers, where the scan code of an arrow must not turn up later as a
// typed letter.
//
// Two of the reads say what waits (key_wait.h): a key read on the main
// screen, where the mouse acts on the click targets handed over, and a text
// field's character read, into which a paste is typed. Everywhere else a
// paste is one key that nothing owns and the mouse does nothing.
#pragma once

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"

namespace hs {

class Keyboard {
  public:
    Keyboard(Backend& backend, const Console& console) : backend_(backend), console_(console) {}

    Keystroke read_keystroke() { return backend_.wait_keystroke(console_, KeyWait{}); }
    // A key read on the main screen, with the mouse on these targets.
    Keystroke read_keystroke(const ClickTargets& targets) {
        return backend_.wait_keystroke(console_, KeyWait{KeyWait::kMainScreen, &targets});
    }
    // A key pressed after the question was asked, taken whole. A scan code
    // still owed to read_char belongs to a key that has done its work
    // already (the last of the help's pages, the colour change), so it
    // answers nothing and goes.
    Keystroke read_answer_key() {
        pending_scan_ = -1;
        return read_keystroke();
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
