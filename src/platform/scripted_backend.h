// A backend driven by a script instead of a terminal: keystrokes come from a
// queue (with pasted text and mouse events among them, which mean what
// key_wait.h says for the read that meets them), the clock is virtual and
// only moves when the program sleeps, commands are recorded instead of run,
// and the end of the program is thrown as ProgramEnded so that a test or
// fuzz target sees it and goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"

namespace hs {

// Thrown when the program asks for a key and the script has none left.
struct KeysExhausted {};

struct RecordedCommand {
    char line[512];
    char directory[512];
};

class ScriptedBackend : public Backend {
  public:
    static constexpr size_t kMaxKeys = 1 << 16;
    static constexpr size_t kMaxRecorded = 64;

    // Appends keys written as text: plain characters stand for themselves;
    // <Name> is a named key (<F1>..<F10>, <S-F1>, <C-F1>, <A-F1>, <Up>, <Down>,
    // <Left>, <Right>, <Home>, <End>, <PgUp>, <PgDn>, <Ins>, <Del>, <Esc>,
    // <Tab>, <S-Tab>, <Enter>, <BS>, <C-Left>, <C-Right>, <C-Home>, <C-End>,
    // <C-PgUp>, <C-PgDn>, <C-x> for Ctrl with letter x, <A-x> for Alt with a
    // letter or digit, <lt> for '<', <Chr:N> for character N, <Ext:N> for an
    // extended key with scan code N). Input that is not a key: <Paste:TEXT>
    // pastes the bytes of TEXT (up to the '>'); <Click:R,C>, <WheelUp:R,C>
    // and <WheelDown:R,C> are the mouse on row R, column C. Returns false on
    // an unknown name.
    bool push_keys(const char* script);
    void push_key(Keystroke k);
    void push_mouse(const MouseEvent& event);
    void push_paste(const char* text, size_t len);
    size_t keys_left() const { return key_count_ - key_next_; }
    void clear_keys() { key_count_ = key_next_ = 0; }

    // Called each time the program waits for a key, before the key is taken.
    void set_wait_hook(void (*hook)(void*, const Console&), void* data) {
        wait_hook_ = hook, wait_hook_data_ = data;
    }

    size_t commands_run() const { return commands_run_; }
    // The n-th most recent recorded command (0 is the latest).
    const RecordedCommand& recent_command(size_t n) const;
    // How the commands end (by default with status 0).
    void set_command_end(CommandEnd end) { command_end_ = end; }
    // The screen cursor position when the last command ran.
    int command_cursor_row() const { return command_row_; }
    int command_cursor_col() const { return command_col_; }

    size_t waits() const { return waits_; }
    // How often the program asked for the whole screen to be sent again.
    size_t repaints() const { return repaints_; }
    int32_t now() const { return clock_; }
    void advance_clock(int32_t ms) { clock_ += ms; }

    Keystroke wait_keystroke(const Console& console, const KeyWait& wait) override;
    // Counts the shows and keeps the screen's text as the last one showed it
    // (what a message that stands only until the next show looked like).
    void show(const Console& console) override;
    size_t shows() const { return shows_; }
    // Row 1-25 of the screen as last shown, blanks for empty cells.
    const char* shown_row(int row) const { return shown_[row - 1]; }
    int32_t clock_ms() override { return clock_; }
    void sleep_until(const Console& console, int32_t deadline_ms) override;
    CommandEnd run_command(Console& console, const char* line, const char* host_directory) override;
    [[noreturn]] void end(int status) override;
    void note_for_exit(const char* line) override;
    void repaint_terminal() override { ++repaints_; }
    // The lines kept for standard error, one after the other, each ending in '\n'.
    const char* exit_notes() const { return notes_; }

    size_t sleeps() const { return sleeps_; }

  private:
    // An InputEvent, in less room.
    struct Item {
        InputEvent::Kind kind = InputEvent::kKey;
        Keystroke key;  // a key, or a pasted byte between the paste's marks
        MouseEvent::Action action = MouseEvent::kClick;  // a mouse event
        uint8_t row = 0, col = 0;
    };
    void push_item(const Item& item);
    bool parse_event(const char* name, size_t len);

    Item keys_[kMaxKeys];
    size_t key_count_ = 0, key_next_ = 0;
    KeystrokeFeed feed_;
    RecordedCommand recorded_[kMaxRecorded];
    size_t commands_run_ = 0;
    CommandEnd command_end_{CommandEnd::kExited, 0};
    int command_row_ = 0, command_col_ = 0;
    int32_t clock_ = 0;
    size_t waits_ = 0, sleeps_ = 0, shows_ = 0, repaints_ = 0;
    char shown_[kScreenRows][kScreenCols + 1] = {};
    void (*wait_hook_)(void*, const Console&) = nullptr;
    void* wait_hook_data_ = nullptr;
    // Room for the longest lines the program keeps (three paths each),
    // several times over, in their visible form.
    char notes_[64 * 1024] = {};
};

}  // namespace hs
