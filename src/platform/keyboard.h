// The two keyboard reads the program uses. read_keystroke gives a whole PC
// keystroke; read_char gives one byte at a time, an extended key as 0 and then
// its scan code at the next call, as the classic console read does.
#pragma once

#include "platform/backend.h"
#include "platform/console.h"

namespace hs {

class Keyboard {
  public:
    Keyboard(Backend& backend, const Console& console) : backend_(backend), console_(console) {}

    Keystroke read_keystroke() { return backend_.wait_keystroke(console_); }

    uint8_t read_char() {
        if (pending_scan_ >= 0) {
            const uint8_t s = static_cast<uint8_t>(pending_scan_);
            pending_scan_ = -1;
            return s;
        }
        const Keystroke k = backend_.wait_keystroke(console_);
        if (k.ch == 0) pending_scan_ = k.scan;
        return k.ch;
    }

  private:
    Backend& backend_;
    const Console& console_;
    int pending_scan_ = -1;  // the scan code still owed to read_char
};

}  // namespace hs
