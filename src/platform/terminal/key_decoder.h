// Turns the bytes a terminal sends into PC keystrokes. It knows the key
// sequences of the common terminal families (xterm and its kin, rxvt, the
// Linux console, screen and tmux, vt100/vt220), whose rows are in
// key_sequences.h, and any further ones the terminfo entry of the terminal
// in use names. It is a pure function of the bytes given: the reader decides
// how long to wait for more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/keystroke.h"

namespace hs {

// What the terminal sends that is not a key: its answers to the program's
// queries, the marks around a bracketed paste and mouse reports.
enum class TerminalReport : uint8_t {
    kNone,
    kKeyboardFlags,     // the answer to the keyboard protocol's query: the terminal has it
    kDeviceAttributes,  // the answer to the device attributes request, the last query
    kPasteStart,        // what follows is pasted text, up to the paste's end
    kPasteEnd,          // the end of pasted text (from decode_paste only)
    kMouse,             // a mouse report, in mouse
};

// A mouse report as the terminal gives it: its button code (the low two
// bits the button, 3 a release in the old form; 4, 8, 16 Shift, Alt and
// Ctrl; 32 a motion; 64 the wheel) and the cell, counted from 1.
struct MouseReport {
    uint16_t button = 0;
    uint16_t col = 0;
    uint16_t row = 0;
    bool release = false;  // a button let go (the final m of the SGR form)
};

struct DecodeResult {
    size_t consumed = 0;     // bytes used up (a key, or bytes dropped)
    bool have_key = false;   // key holds a keystroke
    bool need_more = false;  // the bytes so far may start a longer sequence: wait, then call
                             // again with more bytes or with final set
    // With need_more: the bytes so far can only start a report of the
    // terminal (an answer, a mouse report), never a key, so waiting longer
    // than for a key's sequence costs no keystroke its speed.
    bool report_pending = false;
    Keystroke key;
    TerminalReport report = TerminalReport::kNone;
    MouseReport mouse;  // with report kMouse
};

// What the decoder knows of the terminal in use, set once at start.
struct DecoderConfig {
    // Input is UTF-8; otherwise bytes from 128 up are Latin-1.
    bool utf8 = true;
    // The Linux console, which sends Shift+F1-F8 with the codes rxvt uses
    // for Shift+F3-F10.
    bool linux_console = false;
    // The program asked for mouse reports, so ESC [ M and three bytes is the
    // old form of a report.
    bool mouse_reports = false;
    // The keypad in application mode sends its cursor block, not its
    // digits, as ESC O x and the rest (key_sequences::kKeypadCursorBlock).
    bool keypad_cursor_block = false;

    // The sequences the terminal's terminfo entry adds to the tables.
    struct Extra {
        uint8_t len;
        uint8_t bytes[15];
        Keystroke key;
    };
    static constexpr int kMaxExtra = 64;
    Extra extra[kMaxExtra] = {};
    int extra_count = 0;
};

// Whether the terminal that TERM names sends its keypad's cursor keys as
// ESC O x and the rest, which mean digits elsewhere: st and rxvt-unicode.
bool keypad_sends_cursor_block(const char* term);
// Whether TERM names the Linux console: any name that starts with "linux",
// for its entries run on without a '-' too (linux2.6, linux3.0,
// linux+sfkeys), where st and rxvt need one ("stv52" is another terminal).
bool names_linux_console(const char* term);

class KeyDecoder {
  public:
    // No key's escape sequence is ever waited for beyond this many bytes,
    // and no report of the terminal (report_pending) beyond kLongestReport,
    // which the answer to the device attributes request may need: a caller
    // whose buffer holds at least kLongestReport bytes never stalls on
    // need_more.
    static constexpr size_t kLongestSequence = 32;
    static constexpr size_t kLongestReport = 128;

    // Input is UTF-8 (typed characters are decoded and mapped to code page
    // 437); otherwise bytes from 128 up are taken as Latin-1. Characters
    // without a code page 437 form are dropped, and so are the pictures of
    // the control bytes (typed_cp437).
    void set_utf8(bool utf8) { config_.utf8 = utf8; }
    // The Linux console sends Shift+F1-F8 with the codes rxvt uses for
    // Shift+F3-F10 (ESC [ 25 ~ and on); on the console they mean what the
    // console means.
    void set_linux_console(bool console) { config_.linux_console = console; }
    // st and rxvt-unicode send their keypad's cursor keys as the finals of
    // ESC O that other terminals send for the digits (keypad_sends_cursor_block).
    void set_keypad_cursor_block(bool on) { config_.keypad_cursor_block = on; }

    // Adds a sequence from the terminal's terminfo entry. Sequences already
    // known keep their meaning. Returns false when the table is full, and for
    // a sequence that is empty or longer than 15 bytes or a key that no PC
    // keyboard gives.
    bool add_sequence(const char* bytes, Keystroke key);

    // The mouse is on (the program asked for mouse reports): ESC [ M and
    // three bytes is then the old form of a mouse report, which terminals
    // without the SGR form send, and not a key.
    void set_mouse_reports(bool on) { config_.mouse_reports = on; }

    // Decodes the start of buf[0, len). With final false, an incomplete
    // sequence asks for more (need_more); with final true (the wait for more
    // bytes ran out), what is there is decided: a lone Esc is the Esc key.
    // Besides the keys of the terminal families, it knows the keys of the
    // progressive-enhancement keyboard protocol (ESC [ 27 u is Esc, each key
    // giving the PC keystroke the terminal's usual form of it gives), and
    // the reports of TerminalReport.
    DecodeResult decode(const uint8_t* buf, size_t len, bool final) const;

    // Decodes the start of buf[0, len) inside a bracketed paste: one typed
    // character (have_key), the paste's end (report kPasteEnd), or bytes
    // that type nothing (line ends, control characters, characters without
    // a code page 437 form). need_more and final as for decode.
    DecodeResult decode_paste(const uint8_t* buf, size_t len, bool final) const;

  private:
    DecoderConfig config_;
};

}  // namespace hs
