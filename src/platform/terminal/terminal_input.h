// The terminal's input, from bytes to PC keystrokes: it reads what the
// terminal sends on a descriptor, waits ESCDELAY after an Esc for the rest
// of a sequence (longer for a report of the terminal's own, and for the
// rest of a paste), has the key decoder say what the bytes are, and turns
// pastes and mouse reports into keystrokes as the read's KeyWait says. It
// knows nothing of curses or of the backend: what it needs of whoever holds
// the terminal (answering a signal, learning that the terminal has the
// keyboard protocol, where a mouse report lands) it asks through Owner.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

#include "platform/pc/key_wait.h"
#include "platform/pc/keystroke.h"
#include "platform/terminal/key_decoder.h"

namespace hs {

class TerminalInput {
  public:
    class Owner {
      public:
        virtual ~Owner() = default;
        // A signal has come: the wake descriptor is readable (answering
        // must empty it), or a wait was cut short. May end the process.
        virtual void answer_signals() = 0;
        // The terminal has answered that it has the keyboard protocol; said
        // once.
        virtual void keyboard_protocol_answered() = 0;
        // The terminal's rows while it shows the console, else 0: where a
        // mouse report lands (mouse_report.h).
        virtual int rows_showing_console() = 0;
    };

    struct Config {
        int fd = -1;       // the terminal's input
        int wake_fd = -1;  // readable once a signal has come; -1: none
        int escape_delay_ms = 25;
        // How long the rest of a report of the terminal is waited for once
        // its start has come (no key starts that way, so no key waits for
        // it), and how long a paste may fall silent before its end is taken
        // as lost.
        int report_wait_ms = 1000;
        int paste_silence_ms = 2000;
        bool mouse = false;  // the program asked for mouse reports
    };

    explicit TerminalInput(Owner& owner);

    // Starts reading as the config says. The decoder is set up beyond it
    // (the character set, the terminal's own sequences) through decoder().
    void start(const Config& config);
    KeyDecoder& decoder() { return decoder_; }

    // The next keystroke for the read that waits. False once the terminal
    // is gone: its input has ended, failed or been closed. What it had sent
    // of a sequence is then dropped.
    bool next_key(const KeyWait& wait, Keystroke& key);

  private:
    // Waits for input (timeout_ms < 0: no limit) while answering signals;
    // true when there are bytes to read.
    bool wait_input(int timeout_ms);
    // Reads what there is into the buffer; false when nothing came.
    bool read_input();
    // Whether more input comes within the time.
    bool more_input_within(int ms);
    // The next thing the terminal sent, used up from the buffer: a key, a
    // report or bytes that mean nothing. False once the terminal is gone.
    bool next_input(DecodeResult& out);
    // What the terminal sent as an input event; false for what is none (the
    // answers to the queries, the mouse reports the program did not ask for
    // or does not use, a notch of the wheel reported again).
    bool input_event(const DecodeResult& r, InputEvent& event);
    // Whether a wheel event repeats the notch before it: Alacritty 0.11
    // reports each notch twice, in one write. Reports of the same way that
    // arrive in one read, with nothing between them, are one notch; a
    // notch that follows in a later write is another, however soon.
    bool repeats_wheel_notch(const InputEvent& event);
    int32_t now_ms() const;

    Owner& owner_;
    Config config_;
    KeyDecoder decoder_;
    KeystrokeFeed feed_;  // pastes and the mouse, turned into keystrokes
    uint8_t input_[256] = {};
    size_t input_len_ = 0;
    bool gone_ = false;
    bool keyboard_protocol_ = false;
    uint32_t reads_ = 0;  // reads that brought bytes, for telling the writes apart
    // The wheel event taken last and the read it came in; cleared by any
    // other event.
    bool wheel_taken_ = false;
    MouseEvent::Action wheel_action_ = MouseEvent::kWheelUp;
    uint32_t wheel_read_ = 0;
    struct timespec start_ = {};
};

}  // namespace hs
