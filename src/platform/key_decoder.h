// Turns the bytes a terminal sends into PC keystrokes. It knows the key
// sequences of the common terminal families (xterm and its kin, rxvt, the
// Linux console, screen and tmux, vt100/vt220), whose rows are in
// key_sequences.h, and any further ones the terminfo entry of the terminal
// in use names. It is a pure function of the bytes given: the reader decides
// how long to wait for more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keystroke.h"

namespace hs {

struct DecodeResult {
    size_t consumed = 0;     // bytes used up (a key, or bytes dropped)
    bool have_key = false;   // key holds a keystroke
    bool need_more = false;  // the bytes so far may start a longer sequence: wait, then call
                             // again with more bytes or with final set
    Keystroke key;
};

class KeyDecoder {
  public:
    // No escape sequence is ever waited for beyond this many bytes: a caller
    // whose buffer holds at least this many never stalls on need_more.
    static constexpr size_t kLongestSequence = 32;

    KeyDecoder();

    // Input is UTF-8 (typed characters are decoded and mapped to code page
    // 437); otherwise bytes from 128 up are taken as Latin-1. Characters
    // without a code page 437 form are dropped, and so are the pictures of
    // the control bytes (typed_cp437).
    void set_utf8(bool utf8) { utf8_ = utf8; }
    // The Linux console sends Shift+F1-F8 with the codes rxvt uses for
    // Shift+F3-F10 (ESC [ 25 ~ and on); on the console they mean what the
    // console means.
    void set_linux_console(bool console) { linux_console_ = console; }

    // Adds a sequence from the terminal's terminfo entry. Sequences already
    // known keep their meaning. Returns false when the table is full, and for
    // a sequence that is empty or longer than 15 bytes or a key that no PC
    // keyboard gives.
    bool add_sequence(const char* bytes, Keystroke key);

    // Decodes the start of buf[0, len). With final false, an incomplete
    // sequence asks for more (need_more); with final true (the wait for more
    // bytes ran out), what is there is decided: a lone Esc is the Esc key.
    DecodeResult decode(const uint8_t* buf, size_t len, bool final) const;

  private:
    struct Entry {
        uint8_t len;
        uint8_t bytes[15];
        Keystroke key;
    };
    friend struct DecoderRules;  // the decoding steps, in key_decoder.cpp

    static constexpr int kMaxExtra = 64;
    Entry extra_[kMaxExtra];
    int extra_count_ = 0;
    bool utf8_ = true;
    bool linux_console_ = false;
};

// Whether a PC keyboard gives this keystroke as the decoder reports it: a
// character 1-255 (scan code 0), or character 0 with the scan code of one of
// the extended keys the decoder knows.
bool is_table_keystroke(Keystroke key);

// Milliseconds to wait after an Esc for the rest of a sequence: ESCDELAY from
// the environment, else 25.
int escape_delay_ms();

}  // namespace hs
