#include "platform/command_line_backend.h"

#include <cstdio>

#include "platform/system/monotonic_clock.h"
#include "platform/system/signals.h"
#include "platform/text/visible_text.h"

namespace hs {

CommandLineBackend::CommandLineBackend() : start_(monotonic_now()) {
    signals::ignore_file_size_signal();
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
    // terminal as itself.
    char shown[3 * 4096];
    visible_text(line, shown, sizeof shown);
    std::fprintf(stderr, "%s\n", shown);
}

void CommandLineBackend::end(int status) {
    throw ProgramEnded{status};
}

}  // namespace hs
