// The backend on a real terminal, through ncursesw: it shows the console
// model in the alternate screen, reads keys from the terminal itself, runs
// commands on the terminal's normal screen and restores the terminal on
// every way out. A stop (Ctrl+Z at the shell, SIGTSTP) hands the terminal
// back as found before the program stops; a continue takes it again.
//
// Use, as src/shell/main.cpp does: set the locale's character set (it
// decides UTF-8), then make the backend early with the settings read at
// start, since its clock starts there; open() takes over the terminal, or
// says in one line why it cannot;
// set_signal_hook gives what a hang-up or termination is to do with the
// run's data (see below); a Platform on the backend then carries the run,
// which ends in end().
//
// Once the program's screen is first up, the backend asks the terminal
// whether it has the progressive-enhancement keyboard protocol, and goes on
// without waiting for the answer; the answers are read among the keys,
// whenever they come. A terminal that has the protocol then gets its
// "disambiguate escape codes" flag (TerminalModes): Esc comes as a sequence
// of its own and acts at once, without the ESCDELAY wait. Pasted text and
// mouse reports are read there too and turned into keystrokes as the read's
// KeyWait says.
//
// end(status) restores the terminal, prints the lines kept by note_for_exit
// on standard error and exits. On any signal whose default action ends the
// program (a hang-up, a termination, an interrupt sent from outside, SIGQUIT,
// SIGUSR1, ...) the backend notices the signal in its next wait (or between
// the reads of a long pass, answer_ending), calls the signal hook (which may
// save data and call note_for_exit), restores the terminal, prints the kept
// lines and ends as the signal would. From the signal on, no write waits for
// a terminal that has stopped reading: the program's output goes nowhere
// (signals::watch_terminal_output), and the restoring and the lines go out
// with a deadline; the run ends within a second whether or not anyone reads.
// A signal that comes while a command runs calls the hook at once and ends the
// run once the command has ended; one that comes while no wait notices it
// (a save) ends the run at end(), instead of the status. A terminal that
// goes away (its input ends or is closed, a write to it fails) ends the run
// as a hang-up does. An exception that escapes main restores the terminal
// before the program dies.
//
// terminal_backend.cpp keeps the way in and out; painting.cpp the painting,
// and command_screen.cpp the commands on the normal screen. The rest is
// beside them: the input from bytes to keystrokes (terminal_input.h, without
// curses), what the terminfo entry says (capabilities.h, read once at
// open), what one answer sends, curses' writes caught into it
// (output_buffer.h, curses_writes.h), the terminal modes (modes.h), the
// colours, glyphs and layout, and the lines kept for the end (exit_notes.h).
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/key_wait.h"
#include "platform/system/settings.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/colors.h"
#include "platform/terminal/exit_notes.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/output_buffer.h"
#include "platform/terminal/terminal_input.h"

namespace hs {

class TerminalBackend : public Backend {
  public:
    explicit TerminalBackend(const PlatformSettings& settings);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Takes over the terminal on standard input and output. False, with one
    // line of text in error, when there is no terminal or TERM names none
    // that can be used; the terminal is then untouched.
    bool open(char* error, size_t cap);
    bool is_open() const { return mode_ != Mode::kClosed; }

    // Called once in a run with the number of a signal that ends it, before
    // anything that could wait for the terminal (which is restored after
    // it), or, while a command runs, as soon as the signal comes.
    void set_signal_hook(void (*hook)(void* data, int signal), void* data) {
        hook_ = hook, hook_data_ = data;
    }
    // Called by end() with the status once it stands (no signal ends the
    // run instead), after the terminal is restored and just before the
    // process exits: the place for what may only happen on that status.
    void set_exit_step(void (*step)(void* data, int status), void* data) {
        exit_step_ = step, exit_step_data_ = data;
    }

    Keystroke wait_keystroke(const Console& console, const KeyWait& wait) override;
    void show(const Console& console) override;
    void answer_ending() override;
    int32_t clock_ms() override;
    void sleep_until(const Console& console, int32_t deadline_ms) override;
    CommandEnd run_command(Console& console, const char* line, const char* host_directory) override;
    void note_for_exit(const char* line) override;
    void repaint_terminal() override;
    [[noreturn]] void end(int status) override;

    // Puts the terminal back as it was found; safe to call at any time and
    // more than once. The backend is closed afterwards.
    void restore_terminal();

  private:
    enum class Mode : uint8_t {
        kClosed,
        kProgram,  // the alternate screen shows the model
        kCommand,  // a command has run: the normal screen, until one key is read
    };

    // Echoes what the program writes after a command onto the normal screen.
    class CommandScreenEcho : public CharTap {
      public:
        explicit CommandScreenEcho(TerminalBackend& owner) : owner_(owner) {}
        void tapped_char(uint8_t c) override;
        void tapped_line_start() override;

      private:
        TerminalBackend& owner_;
    };

    // What the terminal's input asks of the backend.
    class InputOwner : public TerminalInput::Owner {
      public:
        explicit InputOwner(TerminalBackend& owner) : owner_(owner) {}
        void answer_signals() override { owner_.answer_signals(); }
        void keyboard_protocol_answered() override;
        int rows_showing_console() override;

      private:
        TerminalBackend& owner_;
    };

    struct GlyphCell {
        wchar_t ch;
        unsigned attrs;  // attr_t bits: the line-drawing set where used
    };

    static void explain_terminal(const char* term, char* error, size_t cap);
    // Sets the terminal's modes, again after an interruption by a signal,
    // once the output sent before has gone to the terminal; with drain
    // false at once (a terminal that has stopped reading never takes it).
    static void set_modes(const struct termios& t, bool drain = true);
    void set_up_screen();
    void load_key_sequences();
    void build_glyphs();
    void load_command_screen();
    void set_cursor(int visibility);
    void set_program_modes(bool on);
    void turn_off_leftovers();
    void write_repeated(char byte, int count);
    int terminal_rows() const;
    int terminal_columns() const;
    void push_into_scrollback();
    void clear_normal_screen();

    void present(const Console& console);
    bool cursor_shows(const Console& console) const;
    void paint_model(const Console& console);
    // Writes the cell as curses holds it (a cchar_t) into out.
    void make_curses_cell(Cell cell, void* out);
    void paint_notice();
    short pair_for(const CellColors& colors);
    void follow_terminal_size();

    // The next keystroke from the terminal; a terminal that is gone (its
    // input ended, or a write to it failed) ends the run as a hang-up does.
    Keystroke next_key(const KeyWait& wait);
    void ask_terminal();
    void answer_signals();
    void leave_curses();
    void stop_echo();
    void stop_and_come_back();
    CommandEnd wait_for_child(int pid);
    // Calls the signal hook, once in a run.
    void run_signal_hook(int signal);
    static bool terminal_takes_output(int fd);
    // The two halves of restore_terminal: the bytes that put the terminal
    // back, and then its modes (once those bytes have gone, unless drain
    // is false), which closes the backend.
    void restore_output();
    void close_terminal(bool drain);
    [[noreturn]] void end_of_signal(int signal);
    // Adds bytes to the answer being gathered (output_buffer.h), after what
    // curses has painted so far; send_output() sends it. Everything the
    // gathered answer holds goes out before the program waits for a key or
    // anything else, hands the terminal to a command or to the shell, or ends.
    void write_out(const char* bytes, size_t len);
    void send_output() { out_.send(); }
    // Writes to the terminal, the one place that does; a failure marks the
    // terminal gone.
    void write_terminal(const char* bytes, size_t len);
    void print_notes();

    Mode mode_ = Mode::kClosed;
    bool utf8_ = true;
    bool suspended_ = false;  // curses is out of the way (a command, or its aftermath)
    bool need_full_ = true;   // the next present repaints everything
    bool notice_shown_ = false;
    int cursor_shown_ = -1;
    bool cursor_in_field_ = false;  // a field's read waits, and the cursor is to show there
    ColorDepth depth_ = ColorDepth::kMonochrome;
    int color_pairs_ = 0;
    bool pair_ready_[8 * 16 + 1] = {};
    GlyphCell glyphs_[256] = {};
    // The cells last made into curses' form, one for each hash of a cell:
    // a screen holds few kinds of cell, and a whole frame repeats them.
    struct MadeCell {
        bool made = false;
        Cell cell;
        alignas(8) unsigned char curses[32];  // its cchar_t
    };
    MadeCell made_cells_[256] = {};

    const Console* console_ = nullptr;  // the model last presented, for repaints
    uint32_t presented_generation_ = 0;
    Cell shadow_[kScreenRows][kScreenCols] = {};

    TerminalCapabilities caps_;  // the entry's strings, valid while curses keeps the terminal
    TerminalModes modes_;
    bool program_modes_on_ = false;
    bool alternate_screen_ = false;  // the terminal has one (smcup)
    char clear_for_command_[96] = {};

    PlatformSettings settings_;
    InputOwner input_owner_{*this};
    TerminalInput input_{input_owner_};
    bool asked_ = false;          // the queries have gone to the terminal
    bool output_failed_ = false;  // a write to the terminal has failed
    OutputBuffer out_{[](void* owner, const char* bytes, size_t len) {
                          static_cast<TerminalBackend*>(owner)->write_terminal(bytes, len);
                      },
                      this};

    struct termios found_ = {};  // the terminal's modes as found, restored at the end
    struct termios raw_ = {};    // the program's modes
    void* screen_ = nullptr;     // the curses SCREEN
    struct timespec start_ = {};

    CommandScreenEcho echo_{*this};
    Console* echoing_ = nullptr;   // the console whose output is echoed, after a command
    bool echo_line_open_ = false;  // the echo has left the normal screen's cursor mid-line

    void (*hook_)(void*, int) = nullptr;
    void* hook_data_ = nullptr;
    void (*exit_step_)(void*, int) = nullptr;
    void* exit_step_data_ = nullptr;
    ExitNotes notes_;
};

}  // namespace hs
