#include "platform/command_line_backend.h"

#include <unistd.h>

#include <cstdio>

#include "platform/system/monotonic_clock.h"
#include "platform/system/signals.h"
#include "platform/text/visible_text.h"

namespace hs {

CommandLineBackend::CommandLineBackend() : start_(monotonic_now()) {
    // Should the system refuse, a write past the limit ends the process, as
    // it would in any program; a rewrite in place checks the limit before it
    // touches the file.
    (void)signals::ignore_file_size_signal();
}

Keystroke CommandLineBackend::wait_keystroke(const Console&, const KeyWait&) {
    return Keystroke{13, 28};  // Enter, as if the message had been read
}

int32_t CommandLineBackend::clock_ms() {
    return ms_since(start_);
}

void CommandLineBackend::sleep_until(const Console&, int32_t deadline_ms) {
    for (int32_t left; (left = ms_left(deadline_ms, clock_ms())) > 0;) sleep_ms(left);
}

CommandEnd CommandLineBackend::run_command(Console&, const char*, const char*) {
    return {};
}

void CommandLineBackend::note_for_exit(const char* line) {
    // As the terminal backend prints it: no control character reaches the
    // terminal as itself, and a line of any length goes out whole. A
    // standard error that fails is past helping.
    std::fflush(stderr);
    write_visible_line(STDERR_FILENO, line);
}

void CommandLineBackend::end(int status) {
    throw ProgramEnded{status};
}

}  // namespace hs
