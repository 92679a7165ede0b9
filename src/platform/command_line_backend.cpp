#include "platform/command_line_backend.h"

#include <signal.h>
#include <time.h>

#include <cstdio>

#include "platform/visible_text.h"

namespace hs {

CommandLineBackend::CommandLineBackend() {
    signal(SIGXFSZ, SIG_IGN);
}

Keystroke CommandLineBackend::wait_keystroke(const Console&, const KeyWait&) {
    return Keystroke{13, 28};  // Enter, as if the message had been read
}

int32_t CommandLineBackend::clock_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void CommandLineBackend::sleep_until(const Console&, int32_t deadline_ms) {
    for (;;) {
        const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(deadline_ms) -
                                                  static_cast<uint32_t>(clock_ms()));
        if (left <= 0) return;
        struct timespec pause = {left / 1000, static_cast<long>(left % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

int CommandLineBackend::run_command(Console&, const char*, const char*) {
    return -1;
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
