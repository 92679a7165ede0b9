// What the program waits for when it reads the keyboard. A terminal sends
// more than keystrokes: pasted text and the mouse. What they mean depends on
// what waits, so each read says so; the program itself still gets nothing
// but PC keystrokes.
//
// - a keystroke (a one-key prompt, a plain character read): a paste presses
//   one key that nothing owns, and the mouse means nothing;
// - a text field: a paste is typed into it, and the mouse means nothing;
// - the main screen's key read: a paste as at a keystroke, and the mouse
//   acts on the click targets the main screen hands over.
#pragma once

#include <cstdint>

#include "platform/pc/keystroke.h"

namespace hs {

// The key a paste presses where no text field waits: one that no prompt and
// no key of the main screen owns (the main screen answers it with "INVALID
// KEYPRESS"), read as a single character by the plain character read.
constexpr Keystroke kPasteKey{255, 0};

// Whether a pasted byte types anything: line ends and the other control
// characters do not.
inline bool pasted_byte_types(uint8_t c) {
    return c >= 32 && c != 127;
}

// What the mouse did, on a cell of the 80x25 screen (rows and columns
// counted from 1).
struct MouseEvent {
    enum Action : uint8_t { kClick, kWheelUp, kWheelDown };
    Action action = kClick;
    int row = 0;
    int col = 0;
};

// Areas of the screen and the keystrokes the mouse gives on each: one, or
// two pressed one after the other. Fixed capacity; the first area that
// holds a cell for the action wins.
class ClickTargets {
  public:
    static constexpr int kMax = 128;

    void clear() { count_ = 0; }
    // Rows top-bottom and columns left-right, corners included. False when
    // the table is full.
    bool add(MouseEvent::Action action, int top, int left, int bottom, int right, Keystroke first,
             Keystroke second = {});
    // The keystrokes of the event into out; how many (0 when it means
    // nothing here).
    int keystrokes_for(const MouseEvent& event, Keystroke out[2]) const;

  private:
    struct Target {
        MouseEvent::Action action;
        uint8_t top, left, bottom, right;
        uint8_t count;
        Keystroke keys[2];
    };
    Target targets_[kMax] = {};
    int count_ = 0;
};

struct KeyWait {
    enum Kind : uint8_t { kKeystroke, kTextField, kMainScreen };
    Kind kind = kKeystroke;
    const ClickTargets* targets = nullptr;  // with kMainScreen

    // Whether a paste is typed (else it is one kPasteKey).
    bool types_paste() const { return kind == kTextField; }
    // The keystrokes a mouse event gives here, into out; how many.
    int mouse_keystrokes(const MouseEvent& event, Keystroke out[2]) const {
        if (kind != kMainScreen || targets == nullptr) return 0;
        return targets->keystrokes_for(event, out);
    }
};

// What a terminal sent, decoded: a keystroke (typed, or a pasted character
// between a paste's start and its end), a paste's start or end, or a mouse
// event on a cell of the screen.
struct InputEvent {
    enum Kind : uint8_t { kKey, kPasteStart, kPasteEnd, kMouse };
    Kind kind = kKey;
    Keystroke key;     // with kKey
    MouseEvent mouse;  // with kMouse
};

// Gives each read its keystrokes from the events, by what the read waits
// for (above): the rules of every backend, so that the scripted one tests
// the terminal's. A paste belongs to the read that waits when it starts:
// typed (without the bytes that type nothing) into a text field, else one
// kPasteKey at its end. A mouse event that gives two keystrokes owes the
// second to the next read, which takes it only if it is the main screen's.
class KeystrokeFeed {
  public:
    // At the start of a read: the keystroke owed to it, if it takes one
    // (true, with key); one it does not take is dropped.
    bool owed(const KeyWait& wait, Keystroke& key);
    // The next event: true, with key, when it gives the read its keystroke.
    bool take(const InputEvent& event, const KeyWait& wait, Keystroke& key);
    // Between a paste's start and its end.
    bool in_paste() const { return in_paste_; }

  private:
    Keystroke owed_;
    bool in_paste_ = false;
    bool typing_paste_ = false;  // the paste is typed (a text field waited)
};

}  // namespace hs
