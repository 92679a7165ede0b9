#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/system/deadline_output.h"
#include "platform/system/monotonic_clock.h"
#include "platform/system/signals.h"
#include "platform/system/terminal_size.h"
#include "platform/system/write_fully.h"
#include "platform/terminal/key_sequences.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/modes.h"
#include "platform/text/host_text.h"

// curses comes last: its macros would otherwise meet the standard headers.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every capability as a macro; this one is also the console's.
#undef cursor_visible

namespace hs {

namespace {

// The backend that holds the terminal, for the way out through an escaping
// exception.
TerminalBackend* holder = nullptr;
std::terminate_handler previous_terminate = nullptr;

void on_terminate() {
    if (holder) holder->restore_terminal();
    if (previous_terminate) previous_terminate();
    std::abort();
}

void put_error(char* error, size_t cap, const char* format, ...) {
    if (!error || cap == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, cap, format, args);
    va_end(args);
}

// A string capability of the terminfo entry, or null when the entry has
// none (tigetstr tells "absent" by null and "not a string" by -1).
const char* terminfo_string(const char* capability) {
    const char* s = tigetstr(capability);
    if (s == nullptr || reinterpret_cast<intptr_t>(s) == -1 || s[0] == '\0') return nullptr;
    return s;
}

// Raw input for the program: every byte as typed, no signal keys, no flow
// control, no echo; output processing stays as curses wants it.
struct termios raw_modes(struct termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

// How long the way out of a run that a signal ends may wait for a terminal
// that has stopped reading: for the bytes that put it back, and then for
// the lines on standard error. The program ends well within a second.
constexpr int32_t kWayOutMs = 300;

}  // namespace

void TerminalBackend::set_modes(const struct termios& t, bool drain) {
    while (tcsetattr(STDIN_FILENO, drain ? TCSADRAIN : TCSANOW, &t) != 0 && errno == EINTR) {
    }
}

TerminalBackend::TerminalBackend(const PlatformSettings& settings)
    : settings_(settings), start_(monotonic_now()) {}

TerminalBackend::~TerminalBackend() {
    restore_terminal();
}

// Says why curses could not start on the terminal. Only the failure path
// reads the terminal description a second time.
void TerminalBackend::explain_terminal(const char* term, char* error, size_t cap) {
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        if (status < 0)
            put_error(error, cap, "hopscotter: no terminal descriptions found for '%s'", term);
        else
            put_error(error, cap, "hopscotter: unknown terminal type '%s'", term);
        return;
    }
    const bool addressable = read_capabilities(terminfo_string).cup != nullptr;
    del_curterm(cur_term);
    if (!addressable)
        put_error(error, cap, "hopscotter: terminal type '%s' cannot place the cursor", term);
    else
        put_error(error, cap, "hopscotter: cannot start the terminal '%s'", term);
}

bool TerminalBackend::open(char* error, size_t cap) {
    if (mode_ != Mode::kClosed) return true;
    if (!isatty(STDIN_FILENO)) {
        put_error(error, cap, "hopscotter: standard input is not a terminal");
        return false;
    }
    if (!isatty(STDOUT_FILENO)) {
        put_error(error, cap, "hopscotter: standard output is not a terminal");
        return false;
    }
    const char* term = settings_.term;
    if (!term || !term[0]) {
        put_error(error, cap, "hopscotter: TERM is not set");
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &found_) != 0) {
        put_error(error, cap, "hopscotter: cannot read the terminal's modes: %s",
                  std::strerror(errno));
        return false;
    }
    // Our handlers go in before curses starts, so that curses leaves
    // resizes, interrupts and terminations to us.
    if (!signals::install() || !signals::watch_terminal_output(STDOUT_FILENO)) {
        put_error(error, cap, "hopscotter: cannot watch for signals: %s", std::strerror(errno));
        return false;
    }
    utf8_ = locale_is_utf8();
    // The size comes from the terminal, never from LINES and COLUMNS, which
    // go stale when the terminal is resized.
    use_env(FALSE);
    use_tioctl(TRUE);
    if (!out_.open()) {
        put_error(error, cap, "hopscotter: cannot start the terminal: %s", std::strerror(errno));
        return false;
    }
    SCREEN* screen = newterm(term, out_.curses_file(), stdin);
    if (!screen) {
        out_.close();
        explain_terminal(term, error, cap);
        return false;
    }
    set_term(screen);
    caps_ = read_capabilities(terminfo_string);
    if (!caps_.cup) {
        // Nothing has been drawn yet: the screen goes without endwin, which
        // would write to the terminal.
        delscreen(screen);
        out_.close();
        set_modes(found_);
        put_error(error, cap, "hopscotter: terminal type '%s' cannot place the cursor", term);
        return false;
    }
    set_up_screen();
    build_glyphs();
    input_.decoder().set_utf8(utf8_);
    input_.decoder().set_linux_console(names_linux_console(term));
    input_.decoder().set_keypad_cursor_block(keypad_sends_cursor_block(term));
    load_key_sequences();
    modes_.load(caps_, settings_.mouse);
    input_.start({.fd = STDIN_FILENO,
                  .wake_fd = signals::wake_fd(),
                  .escape_delay_ms = settings_.escape_delay_ms,
                  .mouse = modes_.mouse()});
    alternate_screen_ = caps_.smcup != nullptr;
    load_command_screen();

    mode_ = Mode::kProgram;
    suspended_ = false;
    need_full_ = true;
    holder = this;
    if (!previous_terminate) previous_terminate = std::set_terminate(on_terminate);
    follow_terminal_size();
    // ncurses flushes after each cursor movement until a screen has once
    // been through endwin. That first session ends here, before anything is
    // drawn: what curses sent to set the terminal up is kept, what endwin
    // sends is thrown away, and each update is one write from then on.
    set_cursor(0);
    // An update of nothing makes curses write out what it holds (a pause of
    // no length would too, but sleeps for the timer's slack).
    clearok(curscr, FALSE);
    doupdate();
    const size_t kept = out_.gathered();
    endwin();
    out_.cut_back(kept);
    return true;
}

void TerminalBackend::set_up_screen() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // No keypad(): the keypad-transmit mode (smkx) is one of the program
    // modes (modes.cpp), and curses would build a table of key sequences
    // for a reader that never runs.
    scrollok(stdscr, FALSE);
    // Keys are read by us; curses must neither look at the input nor cut an
    // update short because keys are waiting.
    typeahead(-1);
    // Pair 0 keeps the terminal's own colours: they show wherever the
    // model does not reach, beyond column 80 and row 25.
    if (has_colors()) {
        start_color();
        use_default_colors();
    }
    // The program never changes the terminal's palette, so it never resets
    // it either: with the entry's "original colours" string (xterm's OSC
    // 104) emptied, curses' return after endwin leaves a palette the user
    // set (a colour theme of the shell's) as it is.
    char* reset_palette = tigetstr("oc");
    if (reset_palette && reinterpret_cast<intptr_t>(reset_palette) != -1) reset_palette[0] = '\0';
    color_pairs_ = has_colors() ? COLOR_PAIRS : 0;
    depth_ = choose_color_depth(has_colors(), has_colors() ? COLORS : 0, color_pairs_);
    std::memset(pair_ready_, 0, sizeof pair_ready_);
    for (MadeCell& made : made_cells_) made.made = false;

    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) t = found_;
    raw_ = raw_modes(t);
    set_modes(raw_);
    def_prog_mode();
}

void TerminalBackend::load_key_sequences() {
    for (size_t i = 0; i < std::size(caps_.keys); ++i) {
        const key_sequences::CapabilityRow& row = key_sequences::kCapabilities[i];
        if (caps_.keys[i])
            input_.decoder().add_sequence(caps_.keys[i], extended_key(pc_scan(row.key, row.mods)));
    }
}

void TerminalBackend::set_cursor(int visibility) {
    if (cursor_shown_ == visibility) return;
    curs_set(visibility);
    cursor_shown_ = visibility;
}

void TerminalBackend::follow_terminal_size() {
    const TerminalSize size = terminal_size(STDOUT_FILENO);
    if (size.rows > 0 && size.cols > 0 && (size.rows != LINES || size.cols != COLS))
        resizeterm(size.rows, size.cols);
    need_full_ = true;
}

void TerminalBackend::present(const Console& console) {
    if (mode_ != Mode::kProgram) return;
    const signals::TerminalOutput writing;
    if (suspended_) {
        // Back from a command: the update below brings back the program's
        // modes and the alternate screen, and everything is drawn anew.
        suspended_ = false;
        cursor_shown_ = -1;
        notice_shown_ = false;
        follow_terminal_size();
    }
    const bool other_console = &console != console_;
    console_ = &console;
    if (!terminal_fits(LINES, COLS)) {
        if (!notice_shown_ || need_full_) paint_notice();
    } else {
        if (notice_shown_) {
            notice_shown_ = false;
            need_full_ = true;
        }
        if (need_full_ || other_console || console.generation() != presented_generation_)
            paint_model(console);
        else
            set_cursor(cursor_shows(console) ? 1 : 0);  // the same place; the wait may differ
    }
    // Once the program's screen is up: some terminals keep a mode for each
    // screen, the alternate one included.
    set_program_modes(true);
    if (!asked_) ask_terminal();
}

// The queries go once, after the first picture, which they do not hold up;
// their answers are read among the keys. Some terminals (st) take the flags
// query for "restore the cursor": the cursor goes back to where curses
// left it, so that curses' next update starts where it thinks it is.
void TerminalBackend::ask_terminal() {
    asked_ = true;
    char queries[32];
    modes_.queries(queries, sizeof queries);
    int y = 0, x = 0;
    getyx(curscr, y, x);
    char place[32] = "";
    if (!caps_.cup || y < 0 || x < 0 ||
        !capability_text(tiparm(caps_.cup, y, x), place, sizeof place))
        place[0] = '\0';
    char bytes[sizeof queries + sizeof place];
    const int n = std::snprintf(bytes, sizeof bytes, "%s%s", queries, place);
    if (n > 0) write_out(bytes, static_cast<size_t>(n));
}

void TerminalBackend::repaint_terminal() {
    need_full_ = true;
}

void TerminalBackend::set_program_modes(bool on) {
    if (program_modes_on_ == on) return;
    char bytes[512];
    const size_t n =
        on ? modes_.program_on(bytes, sizeof bytes) : modes_.program_off(bytes, sizeof bytes);
    write_out(bytes, n);
    program_modes_on_ = on;
}

void TerminalBackend::turn_off_leftovers() {
    char bytes[512];
    write_out(bytes, modes_.leftovers_off(bytes, sizeof bytes));
}

void TerminalBackend::answer_signals() {
    const signals::Pending p = signals::take();
    if (p.ending) end_of_signal(p.ending);
    if (p.stop) stop_and_come_back();
    if (p.resized && mode_ == Mode::kProgram && !suspended_) {
        follow_terminal_size();
        if (console_) present(*console_);
    }
    send_output();
}

// curses out of the way, its screen kept for coming back, the program's
// modes off first, while its screen is still up.
void TerminalBackend::leave_curses() {
    if (suspended_) return;
    set_program_modes(false);
    def_prog_mode();
    endwin();
    suspended_ = true;
}

// The program's output no longer echoed onto the command's screen.
void TerminalBackend::stop_echo() {
    if (!echoing_) return;
    echoing_->set_tap(nullptr);
    echoing_ = nullptr;
}

// A stop (Ctrl+Z at the shell's job control, kill -TSTP): the shell gets
// the terminal as the program found it, as at the end, and the program
// stops; once it is continued, it takes the terminal back as after a
// command: its modes on again and the screen drawn anew. A stop after a
// command, at its return prompt, gives the command's screen back as it was.
void TerminalBackend::stop_and_come_back() {
    if (mode_ != Mode::kClosed) {
        const signals::TerminalOutput writing;
        if (mode_ == Mode::kProgram) leave_curses();
        std::fflush(stdout);
        turn_off_leftovers();
        send_output();
        set_modes(found_);
    }
    signals::stop_now();
    if (mode_ == Mode::kClosed) return;
    set_modes(raw_);
    if (mode_ == Mode::kCommand) {
        char bytes[32];
        write_out(bytes, modes_.return_prompt_on(bytes, sizeof bytes));
    } else if (console_) {
        present(*console_);
    }
}

void TerminalBackend::InputOwner::keyboard_protocol_answered() {
    char bytes[64];
    const size_t n = owner_.modes_.learn_keyboard_protocol(bytes, sizeof bytes);
    if (!owner_.program_modes_on_) return;
    owner_.write_out(bytes, n);
    owner_.send_output();
}

int TerminalBackend::InputOwner::rows_showing_console() {
    return terminal_fits(LINES, COLS) ? LINES : 0;
}

Keystroke TerminalBackend::next_key(const KeyWait& wait) {
    send_output();
    Keystroke key;
    // A terminal that takes no more output, or whose input has ended, is
    // gone: the run ends as at a hang-up.
    if (output_failed_ || !input_.next_key(wait, key)) end_of_signal(SIGHUP);
    return key;
}

Keystroke TerminalBackend::wait_keystroke(const Console& console, const KeyWait& wait) {
    cursor_in_field_ = settings_.cursor_in_fields && wait.kind == KeyWait::kTextField;
    if (mode_ == Mode::kCommand) {
        // The key that ends the command screen: read raw, while the
        // command's output stays in view. The program screen comes back at
        // the next present, with whatever the program draws by then.
        set_modes(raw_);
        const Keystroke k = next_key(wait);
        stop_echo();
        // The normal screen goes on below the prompt: the next command's
        // output, or the shell's prompt once the program has ended.
        if (echo_line_open_) write_out("\r\n", 2);
        echo_line_open_ = false;
        // Without an alternate screen the program's screen is drawn over
        // the command's: the command's goes up into the scroll-back first.
        if (!alternate_screen_) push_into_scrollback();
        mode_ = Mode::kProgram;
        return k;
    }
    present(console);
    return next_key(wait);
}

int32_t TerminalBackend::clock_ms() {
    return ms_since(start_);
}

void TerminalBackend::sleep_until(const Console& console, int32_t deadline_ms) {
    cursor_in_field_ = false;
    present(console);
    send_output();
    for (;;) {
        answer_signals();
        const int32_t left = ms_left(deadline_ms, clock_ms());
        if (left <= 0) return;
        // A signal cuts the sleep short; the loop answers it and sleeps on.
        // The wake descriptor stays readable until the flags are taken, so
        // one that comes just after answer_signals() is not slept through.
        struct pollfd wake = {signals::wake_fd(), POLLIN, 0};
        poll(&wake, 1, left);
    }
}

void TerminalBackend::show(const Console& console) {
    cursor_in_field_ = false;
    present(console);
    send_output();
}

void TerminalBackend::answer_ending() {
    if (const int signal = signals::ending()) end_of_signal(signal);
}

void TerminalBackend::write_out(const char* bytes, size_t len) {
    out_.add(bytes, len);
}

void TerminalBackend::write_terminal(const char* bytes, size_t len) {
    const signals::TerminalOutput writing;
    // A terminal left without blocking (by another program on it) takes
    // the rest once it has room, as a blocking one would.
    const bool written = write_fully_through(
        [](const char* p, size_t n) {
            for (;;) {
                const ssize_t r = write(STDOUT_FILENO, p, n);
                if (r >= 0 || errno != EAGAIN) return r;
                struct pollfd room = {STDOUT_FILENO, POLLOUT, 0};
                poll(&room, 1, -1);
            }
        },
        bytes, len);
    if (!written) output_failed_ = true;
}

void TerminalBackend::note_for_exit(const char* line) {
    notes_.keep(line);
}

void TerminalBackend::print_notes() {
    const signals::TerminalOutput writing;
    std::fflush(stderr);
    notes_.print(STDERR_FILENO);
}

void TerminalBackend::restore_terminal() {
    if (mode_ == Mode::kClosed) return;
    restore_output();
    close_terminal(true);
}

void TerminalBackend::restore_output() {
    stop_echo();
    // endwin puts back the primary screen, the visible cursor and the modes
    // curses found; the input side gets the modes we found, too. Modes the
    // program set go first, while its screen is still up; modes a command
    // may have left on go last.
    const signals::TerminalOutput writing;
    set_program_modes(false);
    if (!suspended_ && !isendwin()) endwin();
    std::fflush(stdout);
    turn_off_leftovers();
    send_output();
}

void TerminalBackend::close_terminal(bool drain) {
    set_modes(found_, drain);
    mode_ = Mode::kClosed;
    suspended_ = true;
    signals::unwatch_terminal_output();
    if (holder == this) holder = nullptr;
}

void TerminalBackend::end(int status) {
    // A signal that came while the program had no wait to notice it (during
    // a save, say) ends the run as the signal would, the work done.
    answer_ending();
    // A terminal without an alternate screen keeps what was last drawn: show
    // the program's final (cleared) screen there before leaving.
    if (mode_ == Mode::kProgram && console_ && !alternate_screen_) present(*console_);
    restore_terminal();
    answer_ending();
    if (exit_step_) exit_step_(exit_step_data_, status);
    print_notes();
    std::fflush(nullptr);
    std::exit(status);
}

void TerminalBackend::run_signal_hook(int signal) {
    if (!hook_) return;
    void (*hook)(void*, int) = hook_;
    hook_ = nullptr;
    hook(hook_data_, signal);
}

bool TerminalBackend::terminal_takes_output(int fd) {
    struct pollfd out = {fd, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

void TerminalBackend::end_of_signal(int signal) {
    // What the user has not saved goes to a safe place before anything
    // that may wait for the terminal: it may have stopped reading.
    run_signal_hook(signal);
    const struct timespec since = monotonic_now();
    if (mode_ != Mode::kClosed) {
        // The bytes that put the terminal back are gathered, then sent
        // with a deadline (deadline_output.h), to the terminal itself: the
        // signal has put the program's output out of its way. What the
        // terminal had not taken goes first, and CAN ends an escape
        // sequence that may have been cut in two.
        const int terminal = signals::terminal_output(STDOUT_FILENO);
        const GatheredOutput restoring;
        if (signals::output_was_cut() || !terminal_takes_output(terminal)) {
            out_.drop();  // the gathered answer has not gone out, and would wait
            tcflush(terminal, TCOFLUSH);
            write_fully(restoring.fd() >= 0 ? restoring.fd() : terminal, "\x18", 1);
        }
        {
            const StandardOutputGathered gathered(restoring);
            restore_output();
        }
        restoring.send(terminal, since, kWayOutMs);
        close_terminal(false);
    }
    // The lines for standard error, which may be the same terminal.
    const GatheredOutput noted;
    std::fflush(stderr);
    notes_.print(noted.fd() >= 0 ? noted.fd() : STDERR_FILENO);
    noted.send(STDERR_FILENO, since, 2 * kWayOutMs);
    signals::die_of(signal);
}

}  // namespace hs
