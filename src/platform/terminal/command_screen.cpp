// The terminal backend's side of commands: the terminal's normal screen
// made ready for a command (what the user had there pushed into the
// scroll-back, the screen cleared in the terminal's own colours), the
// command run and waited for while signals are answered, and what the
// program writes afterwards echoed onto that screen until the key that
// brings the program's screen back.
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/child_process.h"
#include "platform/system/signals.h"
#include "platform/system/terminal_size.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/text/visible_text.h"

// curses comes last: its macros would otherwise meet the standard headers.
#include <ncursesw/curses.h>

namespace hs {

void TerminalBackend::CommandScreenEcho::tapped_char(uint8_t c) {
    char bytes[4];
    owner_.write_out(bytes, echo_bytes(c, owner_.utf8_, bytes));
    owner_.echo_line_open_ = c != '\n';
}

// The command may have left the cursor anywhere on its last row, and the
// terminal does not say where. Blanks up to one short of the width, then a
// carriage return, find the start of a line either way, as shells do for
// their prompt: from column 1 the blanks end in the last column without
// wrapping and the return goes back to the start of the same row; from any
// other column they wrap onto the next row, whose start the return finds.
// Autowrap is on for it: it is turned on again after every command.
void TerminalBackend::CommandScreenEcho::tapped_line_start() {
    owner_.write_repeated(' ', owner_.terminal_columns() - 1);
    owner_.write_out("\r", 1);
    owner_.echo_line_open_ = false;
}

// Adds count copies of byte (none when count is below 1), a chunk at a
// time: a terminal's width of blanks, or its height of line feeds.
void TerminalBackend::write_repeated(char byte, int count) {
    char chunk[256];
    std::memset(chunk, byte, sizeof chunk);
    for (; count > 0; count -= static_cast<int>(sizeof chunk))
        write_out(chunk, count < static_cast<int>(sizeof chunk) ? static_cast<size_t>(count)
                                                                : sizeof chunk);
}

// What clears the normal screen for a command, in the terminal's own
// colours: attributes off, the cursor home, everything below it erased.
void TerminalBackend::load_command_screen() {
    char plain[32], home[32], erase[32];
    if (!capability_text(caps_.sgr0, plain, sizeof plain)) plain[0] = '\0';
    if (!capability_text(caps_.home, home, sizeof home) || !home[0]) std::strcpy(home, "\x1b[H");
    if (!capability_text(caps_.ed, erase, sizeof erase) || !erase[0]) std::strcpy(erase, "\x1b[J");
    std::snprintf(clear_for_command_, sizeof clear_for_command_, "%s%s%s", plain, home, erase);
}

int TerminalBackend::terminal_rows() const {
    const int rows = terminal_size(STDOUT_FILENO).rows;
    if (rows > 0) return rows;
    return LINES > 0 ? LINES : kScreenRows;
}

int TerminalBackend::terminal_columns() const {
    const int columns = terminal_size(STDOUT_FILENO).cols;
    if (columns > 0) return columns;
    return COLS > 0 ? COLS : kScreenCols;
}

// Line feeds from the cursor's row, one fewer than the screen has rows:
// the first ones take the cursor to the bottom, the rest scroll every row
// above it into the scroll-back, and the cursor's own row, where the next
// output would have gone, ends up at the top.
void TerminalBackend::push_into_scrollback() {
    write_out("\r", 1);
    write_repeated('\n', terminal_rows() - 1);
}

CommandEnd TerminalBackend::wait_for_child(int pid) {
    int ending = 0;
    for (;;) {
        int wait_status = 0;
        const pid_t r = waitpid(pid, &wait_status, WNOHANG);
        if (r == pid) {
            if (ending) end_of_signal(ending);
            return command_end(wait_status);
        }
        if (r < 0 && errno != EINTR) {
            if (ending) end_of_signal(ending);
            return {};
        }
        struct pollfd wake = {signals::wake_fd(), POLLIN, 0};
        poll(&wake, 1, -1);
        const signals::Pending p = signals::take();
        if (p.ending && !ending) {
            // The command ends first, but what is unsaved goes to a safe
            // place now: the command may take its time, or ignore the
            // signal altogether. The signal is passed on: a hang-up of the
            // terminal has reached it already, but one sent to the program
            // alone has not.
            ending = p.ending;
            run_signal_hook(ending);
            kill(pid, ending);
        }
    }
}

CommandEnd TerminalBackend::run_command(Console& console, const char* line,
                                        const char* host_directory) {
    if (mode_ == Mode::kProgram) {
        cursor_in_field_ = false;
        present(console);
        leave_curses();
        set_modes(found_);
    }
    if (mode_ != Mode::kClosed) clear_normal_screen();
    send_output();
    std::fflush(stdout);

    CommandEnd end;
    {
        const ForegroundWait waiting;
        const char* interpreter = command_interpreter(settings_.comspec);
        // A directory's name may hold control characters: the line that
        // says it cannot be entered shows them as text.
        char shown[4 * PATH_MAX + 1];
        visible_text(host_directory, shown, sizeof shown);
        const pid_t pid =
            start_command(interpreter, line, host_directory, shown, waiting.interrupt_was_ignored(),
                          waiting.quit_was_ignored());
        if (pid >= 0) end = wait_for_child(pid);
    }

    if (mode_ != Mode::kClosed) {
        // The terminal is the program's again: nothing the command left on
        // stays on, neither for the return prompt nor for the screen after.
        turn_off_leftovers();
        char bytes[32];
        write_out(bytes, modes_.return_prompt_on(bytes, sizeof bytes));
        mode_ = Mode::kCommand;
        console.set_tap(&echo_);
        echoing_ = &console;
    }
    return end;
}

// The command's output starts in the top-left corner of the normal screen.
// What the user had there goes up into the scroll-back; without an
// alternate screen the screen shows only the program's, which just goes.
void TerminalBackend::clear_normal_screen() {
    if (alternate_screen_) push_into_scrollback();
    write_out(clear_for_command_, std::strlen(clear_for_command_));
}

}  // namespace hs
